#pragma once

#include "Printer.h"

#include <QStringList>

// Records the job as the print command describes it; can be told to fail at a given operation.
class FakePrinter : public Printer {
public:
    void setCurrentX(double twips) override;
    void setCurrentY(double twips) override;
    void setPrintQuality(int quality) override;
    void setFont(const QString& name, double size, bool bold, bool italic, bool underline) override;
    void setFontStrikethru(bool strikethru) override;
    void setForeColor(const QColor& color) override;
    void Print(const QString& text) override;
    void EndDoc() override;
    void abandon() override;

    // The operation names in the order they were called, e.g. "CurrentX 99", "Print", "EndDoc".
    QStringList operations;
    QStringList printedLines; // the texts given to Print, in order, of the finished job
    FontChoice font;          // the font, styles and colour in force
    double currentX = 0.0;
    double currentY = 0.0;
    int printQuality = 0;
    int jobsEnded = 0;
    int jobsAbandoned = 0;
    QString failAt; // the name of an operation that throws Failure: "Print", "EndDoc", "CurrentX"...

private:
    void step(const QString& operation);
    QStringList m_pending;
};
