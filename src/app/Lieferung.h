#pragma once

#include <QString>

namespace stammlader::app {

// True when the folder holds a delivery: a folder "ImportDaten" or a file
// "DXImport.cfg", either of any case.
bool IstLieferung(const QString& ordner);

// The delivery a chosen folder stands for: the folder itself when it holds
// one, its parent when the folder is the "ImportDaten" folder of a delivery;
// empty when it is neither.
QString LieferungZuOrdner(const QString& ordner);

// Why a folder is refused as a delivery, naming what was looked for.
QString KeineLieferungGrund(const QString& ordner);

// The user's own settings of the program, the remembered delivery and server:
// $XDG_CONFIG_HOME/stammlader/stammlader.conf.
QString Einstellungsdatei();

QString GemerkteLieferung();
bool LieferungMerken(const QString& ordner);

// The delivery of a run without a window. STAMMLADER_PROGRAMMPFAD, when set,
// is taken as it is; else the program's folder when it holds a delivery,
// else the working folder when it stands for one, else the remembered
// delivery when it still holds one, else the program's folder.
QString LieferungOhneFenster(const QString& programmOrdner, const QString& arbeitsordner, bool pfadGesetzt);

} // namespace stammlader::app
