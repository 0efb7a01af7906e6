// The text viewer: writes a text into a file below the user's temporary
// folder and opens it in the editor.
#include "Steuerung.h"

#include "Editor.h"
#include "Fehler.h"
#include "PrivatDatei.h"
#include "Text.h"
#include "Uhr.h"

namespace stammlader::app {

std::optional<qint64> Steuerung::VarEdit(const QString& wert, const QString& titel)
{
    try {
        QString t = LeerzeichenTrimmen(titel);
        t.replace(QLatin1Char('/'), QLatin1Char('_'));   // a title never names another folder

        QString temp = m_u.tempOrdner;
        if (!temp.endsWith(QLatin1Char('/')))
            temp += QLatin1Char('/');
        const QString zeb = temp + QStringLiteral("ZEB-DX");
        const QString ordner = zeb + QStringLiteral("/Edit");
        EigenenOrdnerAnlegen(zeb);
        EigenenOrdnerAnlegen(ordner);

        QString name = t;
        if (!t.isEmpty())
            name += QStringLiteral(" - ");
        name += m_u.programmName + uhr().jetzt().toString(QStringLiteral(" - hhmmss")) + QStringLiteral(".txt");
        const QString datei = ordner + QLatin1Char('/') + name;

        // For the desktop's editor: UTF-8 with LF, unlike the files other programs read.
        QString text = wert;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        PrivatDateiÜberschreiben(datei, text.toUtf8());

        const std::optional<qint64> pid = m_u.editor.Starten(datei);
        if (!pid)
            throw Fehler::allgemein(QStringLiteral("Der Editor kann nicht gestartet werden"));
        return pid;
    } catch (const std::exception& e) {
        ansicht().Meldung(QStringLiteral("VarEdit - Fehler: ") + Fehlerbeschreibung(e), Knöpfe::Ok, Symbol::Keins,
                          Antwort::Ok);
    }
    return std::nullopt;
}

} // namespace stammlader::app
