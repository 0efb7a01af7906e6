#include "ImportMeldungen.h"

#include "Fehler.h"
#include "Verbindungsangabe.h"

namespace stammlader::import {

const ImportMeldung& Meldungsliste::operator[](int index) const
{
    if (index < 1 || index > Obergrenze())
        throw Fehler::index();
    return m_einträge[size_t(index)];
}

ImportMeldung& Meldungsliste::operator[](int index)
{
    if (index < 1 || index > Obergrenze())
        throw Fehler::index();
    return m_einträge[size_t(index)];
}

void ImportMeldungen::HinweisHinzufügen(const QString& text, const QString& datei, const QString& rev,
                                        const QString& revDB)
{
    for (int i = 1; i <= ImportHinweise.Obergrenze(); ++i) {
        ImportMeldung& m = ImportHinweise[i];
        if (m.Datei == datei) {
            m.Text = GeheimnisseVerbergen(text);
            m.Rev = rev;
            m.RevDB = revDB;
            return;
        }
    }
    ImportHinweise.Anhängen(ImportMeldung{datei, rev, revDB, GeheimnisseVerbergen(text), 0});
}

void ImportMeldungen::FehlerHinzufügen(const QString& datei, const QString& rev, const QString& text, qint32 nummer)
{
    // a server's fault may quote a connection text; the lists reach the window, the report and the editor
    ImportFehler.Anhängen(ImportMeldung{datei, rev, QString(), GeheimnisseVerbergen(text), nummer});
}

QString ImportMeldungen::FehlerlisteText() const
{
    if (ImportFehler.istLeer())
        return QStringLiteral("Es liegt keine Fehlermeldung vor!");
    QString text;
    for (const ImportMeldung& m : ImportFehler)
        text += m.Datei + QStringLiteral("   Rev: ") + m.Rev + QStringLiteral("\r\nFehler ") +
                QString::number(m.Nummer) + QStringLiteral(": ") + m.Text + QStringLiteral("\r\n\r\n");
    return text;
}

QString ImportMeldungen::HinweislisteText() const
{
    if (ImportHinweise.istLeer())
        return QStringLiteral("Es liegen keine Hinweise vor!");
    QString text;
    for (const ImportMeldung& m : ImportHinweise)
        text += m.Datei + QStringLiteral("   Rev: ") + m.Rev + QStringLiteral("   RevDB: ") + m.RevDB +
                QStringLiteral("\r\nHinweis: ") + m.Text + QStringLiteral("\r\n\r\n");
    return text;
}

} // namespace stammlader::import
