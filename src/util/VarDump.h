#pragma once

#include "Wert.h"

#include <QString>

#include <functional>
#include <memory>

namespace stammlader {

// A readable text of any value on several lines (CR LF): nested lists with
// their index chains, objects through their own text forms.
QString VarDump(const Wert& wert);

// The text of a value that is not a list, as the dump and a map's text write
// it; they differ in what Null shows and in how an object is written.
QString EinzelText(const Wert& wert, const QString& nullText,
                   const std::function<QString(const std::shared_ptr<Objekt>&)>& objektText);

// Appends "<Object " + class name + ">" and the object's VarString, or the
// error marker when the object has none.
void ObjektText(QString& text, const Objekt* objekt);

// Classes of other components that the dump knows by name. None of them is
// built in this program; objects of these names are rendered like any other.
enum class FremdeKlasse { Keine, SegMap, IVArray, RdoResultset, SqlStatement };
FremdeKlasse FremdeKlasseVon(const QString& klassenName);

} // namespace stammlader
