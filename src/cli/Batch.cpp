#include "Batch.h"

#include "Aufruf.h"
#include "Konsolenansicht.h"
#include "Steuerung.h"

namespace stammlader::cli {

namespace {

void Schreiben(std::FILE* f, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
    std::fflush(f);
}

// The command-line form names a log folder; when the protocol could not go
// there it lies beside the program, and the console says so.
void ProtokollortMelden(app::Steuerung& steuerung, Konsolenansicht& ansicht)
{
    const app::Laufzustand& z = steuerung.Zustand();
    const QString& kz = z.Kommandozeile;
    if (!kz.startsWith(QStringLiteral("S:")) || !kz.contains(QStringLiteral(" P:")) || !kz.contains(QStringLiteral(" L:")))
        return;
    if (!z.ProgrammPfad.isEmpty() && z.LogDatei == z.ProgrammPfad + QStringLiteral("Stammlader.Log"))
        ansicht.Hinweis(QStringLiteral("Protokoll in: ") + z.LogDatei);
}

} // namespace

std::optional<int> OhneLauf(const Aufruf& aufruf, std::FILE* aus, std::FILE* fehler)
{
    switch (aufruf.art) {
    case Aufruf::Art::Lauf:
        return std::nullopt;
    case Aufruf::Art::Hilfe:
        Schreiben(aus, Hilfetext());
        return 0;
    case Aufruf::Art::Version:
        Schreiben(aus, Versionstext() + QLatin1Char('\n'));
        return 0;
    case Aufruf::Art::Fehler:
        break;
    }
    Schreiben(fehler, QStringLiteral("stammlader-batch: ") + aufruf.fehler
                          + QStringLiteral("\nHilfe: stammlader-batch --help\n"));
    return app::Exitcode::NichtAusgeführt;
}

int BatchAusführen(app::Steuerung& steuerung, Konsolenansicht& ansicht, const QString& kommandozeile)
{
    try {
        steuerung.Laden(kommandozeile);
        if (!steuerung.Zustand().AutoStart)
            steuerung.StartenGeklickt();
        if (steuerung.Zustand().DetailsVorhanden)
            ansicht.DetailsAusgeben(steuerung.Zustand().DetailsText);
        ProtokollortMelden(steuerung, ansicht);
        steuerung.ProgrammBeenden();
    } catch (const Programmende& ende) {
        return ende.code;
    }
    return steuerung.Exitcode();
}

} // namespace stammlader::cli
