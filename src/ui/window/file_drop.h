// Files dropped on a window. A drag of files from this computer is accepted wherever it is over
// the window (a text field that takes the text of it excepted); on the drop one .csv or .xlsx file
// is handed to `open`, which asks what the Open button asks. Anything else is refused with a short
// message through `refuse`.
#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <variant>

class QMimeData;
class QWidget;

namespace tv::ui {

struct DroppedSpreadsheet {
    std::filesystem::path file;
};
struct RefusedDrop {
    QString text;
    QString detail;
};
struct NotAFileDrop {};
using DropVerdict = std::variant<NotAFileDrop, DroppedSpreadsheet, RefusedDrop>;

// What a drop of these data would do.
DropVerdict judgeDrop(const QMimeData *data);
bool isSpreadsheetFile(const std::filesystem::path &file);

class FileDropTarget : public QObject {
    Q_OBJECT

public:
    using Open = std::function<void(const std::filesystem::path &)>;
    using Refuse = std::function<void(const QString &text, const QString &detail)>;

    // Installs itself on `target`, which takes drops from then on; the target owns it.
    static FileDropTarget *install(QWidget *target, Open open, Refuse refuse);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FileDropTarget(QWidget *target, Open open, Refuse refuse);

    Open open_;
    Refuse refuse_;
};

} // namespace tv::ui
