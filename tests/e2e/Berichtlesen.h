#pragma once

// A run's JSON report as the tests read it: checked against the schema
// beside the sources, its file entries found by import name.
#include "JsonSchemaPruefung.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

inline QJsonObject BerichtLesen(const QString& pfad)
{
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << pfad.toStdString();
    QJsonParseError fehler;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll(), &fehler).object();
    EXPECT_EQ(fehler.error, QJsonParseError::NoError) << fehler.errorString().toStdString();
    QFile s(QStringLiteral(BERICHT_SCHEMA));
    EXPECT_TRUE(s.open(QIODevice::ReadOnly));
    EXPECT_EQ(JsonSchemaPrüfen(o, QJsonDocument::fromJson(s.readAll()).object()), QStringList());
    return o;
}

inline QJsonObject DateiImBericht(const QJsonObject& bericht, const QString& name)
{
    for (const QJsonValue& d : bericht[QLatin1String("dateien")].toArray())
        if (d[QLatin1String("importname")].toString() == name)
            return d.toObject();
    ADD_FAILURE() << "no entry of " << name.toStdString();
    return {};
}
