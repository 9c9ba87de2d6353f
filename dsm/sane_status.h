#pragma once
// SANE's status codes in our own words. SANE's text is English and terse; it
// goes on a detail line of its own below ours.
#include <sane/sane.h>

#include <QString>

// One Japanese phrase for the code, without a full stop.
QString SaneStatusText(SANE_Status nStatus);
// "<strWhat>: <our phrase>。" and a second line with SANE's own text.
QString SaneFailureText(const QString& strWhat, SANE_Status nStatus);
