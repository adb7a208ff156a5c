#pragma once

#include "FontChoice.h"

#include <QColor>
#include <QString>

// The default printer, one job at a time, in the terms the print command uses. Positions are twips from
// the top left of the printable area. Print() ends the line; CR LF inside the text starts new lines; a line
// that would not fit on the page starts a new page. Errors (no printer, a failed job) throw Failure.
class Printer {
public:
    virtual ~Printer() = default;
    virtual void setCurrentX(double twips) = 0;
    virtual void setCurrentY(double twips) = 0;
    virtual void setPrintQuality(int quality) = 0; // -4 is the highest
    virtual void setFont(const QString& name, double size, bool bold, bool italic, bool underline) = 0;
    virtual void setFontStrikethru(bool strikethru) = 0;
    virtual void setForeColor(const QColor& color) = 0;
    virtual void Print(const QString& text) = 0;
    virtual void EndDoc() = 0;
    // Drops an unfinished job after a failure; harmless when none is open.
    virtual void abandon() = 0;
};
