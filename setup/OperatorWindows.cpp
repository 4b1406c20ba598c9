/*
 * Registers the operator management and password dialogs. The operator dialog also gets a callback
 * that selects the first grid row, runs its cell-click handler and calls grab with "row". It
 * returns without grabbing when the cast fails or the list is empty.
 */
#include "setup/SetupWindows.h"

#include "setup/operators/Operator_Form.h"
#include "setup/password/ChangePassword_Form.h"
#include "ui/WindowRegistry.h"

#include <QTableView>

void registerOperatorWindows(WindowRegistry &registry)
{
    registry.add(
        QStringLiteral("OperatorManage_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TOperator_Form(parent); },
        [](QDialog *window, const std::function<void(const QString &)> &grab) {
            auto *form = qobject_cast<TOperator_Form *>(window);
            QAbstractItemModel *list = form ? form->EmployeeInfo_DBGrid->model() : nullptr;
            if (!list || list->rowCount() == 0)
                return;
            const QModelIndex first = list->index(0, 0);
            form->EmployeeInfo_DBGrid->setCurrentIndex(first);
            // Setting the current index emits no clicked signal, so the handler is called
            // directly.
            form->EmployeeInfo_DBGridCellClick(first);
            grab(QStringLiteral("row"));
        });
    registry.add(QStringLiteral("ChangePass_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TChangePassword_Form(parent); });
}
