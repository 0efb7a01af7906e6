#pragma once

// Checks a JSON value against the part of JSON Schema that our schema files
// use: type (one or a list), enum, minimum, required, properties,
// additionalProperties false, items, and format "date-time". Each keyword
// applies only to the kinds it is meant for, as the standard says. Returns
// the faults found, each with the path of the value.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

inline QString JsonArt(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Double:
        return v.toDouble() == std::floor(v.toDouble()) ? QStringLiteral("integer") : QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    default: return QStringLiteral("undefined");
    }
}

inline void JsonSchemaPrüfen(const QJsonValue& wert, const QJsonObject& schema, const QString& pfad,
                             QStringList& fehler)
{
    const QString art = JsonArt(wert);
    if (schema.contains(QLatin1String("type"))) {
        const QJsonValue typ = schema.value(QLatin1String("type"));
        QStringList erlaubt;
        if (typ.isArray()) {
            for (const QJsonValue& t : typ.toArray())
                erlaubt << t.toString();
        } else {
            erlaubt << typ.toString();
        }
        const bool passt = erlaubt.contains(art) || (art == QLatin1String("integer") && erlaubt.contains(QStringLiteral("number")));
        if (!passt) {
            fehler << pfad + QStringLiteral(": ") + art + QStringLiteral(" statt ") + erlaubt.join(QLatin1Char('|'));
            return;
        }
    }
    if (schema.contains(QLatin1String("enum")) && !schema.value(QLatin1String("enum")).toArray().contains(wert))
        fehler << pfad + QStringLiteral(": Wert nicht in enum");
    if (wert.isDouble() && schema.contains(QLatin1String("minimum"))
        && wert.toDouble() < schema.value(QLatin1String("minimum")).toDouble())
        fehler << pfad + QStringLiteral(": unter minimum");
    if (wert.isString() && schema.value(QLatin1String("format")).toString() == QLatin1String("date-time")
        && !QDateTime::fromString(wert.toString(), Qt::ISODate).isValid())
        fehler << pfad + QStringLiteral(": keine Zeitangabe");
    if (wert.isObject()) {
        const QJsonObject o = wert.toObject();
        const QJsonObject eigenschaften = schema.value(QLatin1String("properties")).toObject();
        for (const QJsonValue& name : schema.value(QLatin1String("required")).toArray())
            if (!o.contains(name.toString()))
                fehler << pfad + QStringLiteral(": es fehlt ") + name.toString();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (eigenschaften.contains(it.key()))
                JsonSchemaPrüfen(it.value(), eigenschaften.value(it.key()).toObject(),
                                 pfad + QLatin1Char('/') + it.key(), fehler);
            else if (schema.value(QLatin1String("additionalProperties")) == QJsonValue(false))
                fehler << pfad + QStringLiteral(": unbekannt ") + it.key();
        }
    }
    if (wert.isArray() && schema.contains(QLatin1String("items"))) {
        const QJsonArray a = wert.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            JsonSchemaPrüfen(a.at(i), schema.value(QLatin1String("items")).toObject(),
                             pfad + QLatin1Char('/') + QString::number(i), fehler);
    }
}

inline QStringList JsonSchemaPrüfen(const QJsonValue& wert, const QJsonObject& schema)
{
    QStringList fehler;
    JsonSchemaPrüfen(wert, schema, QStringLiteral("#"), fehler);
    return fehler;
}
