#pragma once

#include "MousePointer.h"
#include "Text.h"

#include <QString>

// The most characters a command puts into the main text box.
inline constexpr qsizetype DisplayLimit = 30000;

class ActivityCounter;
class CommonDialog;
class MessageBoxService;
class Printer;

// What a command may use of the main window: the contents of its two boxes, the pointer, the bar's counter,
// the dialog services and the printer, and the two window-level actions. Commands never see the widgets.
class CommandContext {
public:
    virtual ~CommandContext() = default;

    // The text box in Windows-1252, every line break CR LF; a character outside the code page comes back as "?".
    virtual Text text() const = 0;
    virtual void setText(const Text& text) = 0;
    // The text box as it stands, every line break CR LF and every character kept (printing and re-wrapping
    // need no code page).
    virtual QString textString() const = 0;
    virtual void setTextString(const QString& text) = 0;
    // How many characters text() would turn into "?".
    virtual qint64 textUnmappable() const = 0;

    // The keyword box, with the same conversion as text().
    virtual Text keyword() const = 0;
    virtual void setKeyword(const Text& keyword) = 0;
    virtual qint64 keywordUnmappable() const = 0;

    // BusyPointer::Hourglass or BusyPointer::Default, over the main window only.
    virtual void setMousePointer(MousePointer pointer) = 0;
    virtual ActivityCounter& activity() = 0;
    virtual MessageBoxService& messageBox() = 0;
    virtual CommonDialog& commonDialog() = 0;
    virtual Printer& printer() = 0;

    // Swaps the main window for the instructions window.
    virtual void showInstructions() = 0;
    // Ends the program once the running command has returned.
    virtual void quitProgram() = 0;
};
