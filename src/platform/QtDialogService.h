#pragma once

#include "DialogService.h"

// The open, save and font dialogs as modal Qt dialogs over the active window.
//
// The file dialogs are always Qt's own widget dialogs (QFileDialog::DontUseNativeDialog), never a desktop
// portal or GTK dialog: the filters, the "replace existing file?" question of the save dialog and the
// keyboard behave the same on every desktop and in the tests that drive them.
class QtDialogService : public DialogService {
public:
    QtDialogService() = default;
    std::optional<QString> openFile(const DialogRequest& request) override;
    std::optional<QString> saveFile(const DialogRequest& request) override;
    std::optional<FontChoice> chooseFont(const DialogRequest& request) override;

    // The request's filters as QFileDialog understands them: "*.*" means every file, as users expect,
    // where Qt would otherwise only show names that contain a dot.
    static QStringList qtNameFilters(const QStringList& nameFilters);
};
