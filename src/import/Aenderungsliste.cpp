#include "Aenderungsliste.h"

namespace stammlader::import {

Änderungsliste::Änderungsliste(Dateiende dateiende, Objekt objekt)
    : m_dateiende(std::move(dateiende)), m_objekt(std::move(objekt))
{
}

void Änderungsliste::Satz(const QString& importName, const server::Satzvorschau& satz, bool verglichen)
{
    Dateiänderungen& d = m_offen[importName.toCaseFolded()];
    if (d.importName.isEmpty())
        d.importName = importName;
    switch (satz.art) {
    case server::Satzvorschau::Art::Unverändert:
        ++d.zahlen.unverändert;
        return;
    case server::Satzvorschau::Art::Anlegen:
        ++d.zahlen.angelegt;
        break;
    case server::Satzvorschau::Art::Ändern:
        ++d.zahlen.geändert;
        break;
    }
    if (d.erste.size() < Grenze)
        d.erste.push_back({satz, verglichen});
    if (m_objekt)
        m_objekt(importName, satz, verglichen);
}

void Änderungsliste::abschließen(const QString& importName)
{
    const auto it = m_offen.find(importName.toCaseFolded());
    if (it == m_offen.end())
        return;
    const Dateiänderungen d = std::move(*it);
    m_offen.erase(it);
    Änderungszahlen& z = m_zahlen[importName.toCaseFolded()];
    z.angelegt += d.zahlen.angelegt;
    z.geändert += d.zahlen.geändert;
    z.unverändert += d.zahlen.unverändert;
    if (m_dateiende)
        m_dateiende(d);
}

void Änderungsliste::Beendet(const QString&, const QString& importName, const QString&, bool, bool, int, qint32,
                             qint32, qint32)
{
    abschließen(importName);
}

void Änderungsliste::Gescheitert(const QString&, const QString& importName, const QString&, int, qint32,
                                 const QString&, qint32, qint32, qint32)
{
    abschließen(importName);
}

} // namespace stammlader::import
