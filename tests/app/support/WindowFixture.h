#pragma once

#include "CommonDialog.h"
#include "FakeDialogService.h"
#include "FakeMessageBoxService.h"
#include "FakePrinter.h"
#include "Form1.h"

// The main window on the doubles of the dialog services and the printer.
struct WindowFixture {
    FakeMessageBoxService messageBox;
    FakeDialogService dialogs;
    CommonDialog commonDialog{dialogs};
    FakePrinter printer;
    Form1 form{messageBox, commonDialog, printer};
};
