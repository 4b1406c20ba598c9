#pragma once

#include <QFont>

// The report's face at a size: Latin letters and digits from a Latin face,
// Chinese from the CJK face, both embedded in the PDF.
QFont reportFont(double points, bool bold = false);
