#pragma once

#include "Filter.h"
#include "FilterZerleger.h"

namespace stammlader::objektserver {

namespace filter {

// A literal converted to the field's column type; klausel names the clause in the fault.
SqlWert literalWert(const FeldDef& f, const Token& t, const QString& klausel);

// The filter of a clause already split into tokens.
Filter FilterLesen(const KlassenDef& klasse, const QString& klausel, const std::vector<Token>& tokens);

} // namespace filter

} // namespace stammlader::objektserver
