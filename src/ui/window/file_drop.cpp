/*
 * Judges what is dragged onto a widget and hands the result to one of two callbacks. The event
 * filter judges the data on each drag event and again on the drop, keeping no verdict between
 * events. Data without a local file goes on to the widget's own handling; the rest is accepted,
 * and the callback runs from the event loop once the drop has returned.
 */
#include "ui/window/file_drop.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace tv::ui {

bool isSpreadsheetFile(const std::filesystem::path &file) {
    // Just the part after the last dot counts, in any case: "MARCH.CSV" passes, "march.csv.bak"
    // has the suffix "bak" and does not.
    const QString suffix = QFileInfo(QString::fromStdString(file.string())).suffix();
    return suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

DropVerdict judgeDrop(const QMimeData *data) {
    if (data == nullptr || !data->hasUrls()) return NotAFileDrop{};
    QList<QUrl> files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile()) files << url;
    // URLs that are not local are already left out here, so a web link together with one local
    // file counts as a single file.
    if (files.isEmpty()) return NotAFileDrop{};
    if (files.size() > 1)
        return RefusedDrop{FileDropTarget::tr("Drop one file at a time"),
                           FileDropTarget::tr("A window converts one file. Use File \u25B8 New Window for "
                                              "another.")};
    const QString local = files.front().toLocalFile();
    const std::filesystem::path file = local.toStdString();
    // The folder test is needed beside the suffix test, as a folder named "data.csv" would pass
    // the latter.
    if (QFileInfo(local).isDir() || !isSpreadsheetFile(file))
        return RefusedDrop{FileDropTarget::tr("Only .csv and .xlsx files can be opened"),
                           FileDropTarget::tr("\u201C%1\u201D is neither.").arg(QFileInfo(local).fileName())};
    return DroppedSpreadsheet{file};
}

FileDropTarget *FileDropTarget::install(QWidget *target, Open open, Refuse refuse) {
    return new FileDropTarget(target, std::move(open), std::move(refuse));
}

FileDropTarget::FileDropTarget(QWidget *target, Open open, Refuse refuse)
    : QObject(target), open_(std::move(open)), refuse_(std::move(refuse)) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Wrong files are taken too, so that the drop can say why nothing opens.
        if (std::holds_alternative<NotAFileDrop>(judgeDrop(drag->mimeData()))) return false;
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The verdict holds its own path and texts, because the drag's mime data may be gone when
        // the timer fires.
        DropVerdict verdict = judgeDrop(drop->mimeData());
        if (std::holds_alternative<NotAFileDrop>(verdict)) return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // After the drop has been answered: the source of the drag (a file manager) should not
        // wait for the questions and the opening.
        QTimer::singleShot(0, this, [this, verdict = std::move(verdict)] {
            if (const auto *file = std::get_if<DroppedSpreadsheet>(&verdict)) {
                if (open_) open_(file->file);
            } else if (const auto *refused = std::get_if<RefusedDrop>(&verdict)) {
                if (refuse_) refuse_(refused->text, refused->detail);
            }
        });
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace tv::ui
