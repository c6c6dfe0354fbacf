// The content of every main window: the sidebar with its two buttons and the detail area (the red
// message, the starting text, or the open file with its source bar, the Convert / Mapping switch,
// the source grid and the mapped preview). It owns the window's flow through its bridge and holds
// only presentation state of its own.
#pragma once

#include "flow/conversion_flow.h"

#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QScrollArea;

namespace tv::ui {

class ColumnMappingView;
class Dialogs;
class ExportConfirmationView;
class FlowBridge;
class MappedPreviewView;
class MappingProfilePicker;
class RawGridView;
class UnsavedChangesGuard;

class ContentView : public QWidget {
    Q_OBJECT

public:
    enum class DetailTab { convert, mapping };

    ContentView(const std::filesystem::path &supportFolder, Dialogs &dialogs, flow::DesktopServices *desktop,
                QWidget *parent = nullptr);
    ~ContentView() override;

    FlowBridge &bridge() const { return *bridge_; }
    const flow::ConversionFlowViewModel &flow() const;
    UnsavedChangesGuard &guard() const { return *guard_; }
    DetailTab selectedTab() const { return selectedTab_; }

    // The sidebar's buttons and the tab switch's request, as the user triggers them.
    void openClicked();
    void openFile(const std::filesystem::path &file); // without a question or the open dialog
    // A file chosen elsewhere than the open dialog (dropped, or from Open Recent): asks what the
    // Open button asks, then opens it.
    void openRequested(const std::filesystem::path &file);
    void exportClicked();
    bool requestTab(DetailTab tab);
    // Edit > Undo and Redo: text still being typed becomes a step first.
    void undoProfileEdit();
    void redoProfileEdit();

    // Parts for tests and screenshots.
    QPushButton *openButton() const { return openButton_; }
    QPushButton *exportButton() const { return exportButton_; }
    QLabel *errorLabel() const { return errorLabel_; }
    QLabel *placeholderLabel() const { return placeholder_; }
    QWidget *sourceBar() const { return sourceBar_; }
    QLabel *sourceNameLabel() const { return sourceName_; }
    QLabel *profileNoticeLabel() const { return profileNotice_; }
    // Shown for a workbook with more than one sheet.
    QComboBox *sheetPicker() const { return sheetPicker_; }
    QSplitter *convertSplit() const { return convertSplit_; }
    QSplitter *mappingSplit() const { return mappingSplit_; }
    QTabBar *tabBar() const { return tabs_; }
    RawGridView *gridView() const { return grid_; }
    MappedPreviewView *previewView() const { return preview_; }
    MappingProfilePicker *convertPicker() const { return picker_; }
    QPushButton *editMappingButton() const { return editMapping_; }
    // Beside "Edit Mapping…" while the working profile is a proposal.
    QLabel *proposalNoticeLabel() const { return proposalNotice_; }
    QStackedWidget *detail() const { return detail_; }
    ColumnMappingView *mappingView() const { return mappingView_; }

    // The confirmation the export button shows, for tests to answer; the window's own runs it
    // modally.
    std::function<int(QWidget &sheet)> runSheet;
    // That confirmation for the export as it stands now (asking for the closing balance when the
    // profile has no balance column); for screenshots.
    std::unique_ptr<ExportConfirmationView> makeConfirmationSheet();

signals:
    void exportFinished(int outcome);
    // A file opened and read.
    void fileOpened(const std::filesystem::path &file);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeSidebar();
    QWidget *makeSourceBar(QWidget *parent);
    QWidget *makeFileView();
    void orderTabStops();
    // The Convert tab's grid as high as its rows need, up to its share of the split (of this
    // height when given, during a resize).
    void fitGrid(std::optional<int> splitHeight = std::nullopt);
    void flowChanged(const flow::FieldSet &fields);
    void suspend(bool suspended);
    void showDetail();
    void showSource();
    void showProfiles();
    void showTab();
    void showSourceMenu(const QPoint &at);
    void tellStoreProblem();
    bool exportOffered() const;
    // "5 Jan 2027 (march.qfx)": the latest export of the rows left out as exported before.
    QString lastExportText() const;
    void endTyping();

    Dialogs &dialogs_;
    std::unique_ptr<FlowBridge> bridge_;
    std::unique_ptr<UnsavedChangesGuard> guard_;
    DetailTab selectedTab_ = DetailTab::convert;
    double gridShare_ = 0.5;

    QPushButton *openButton_ = nullptr;
    QPushButton *exportButton_ = nullptr;
    QStackedWidget *detail_ = nullptr;
    QLabel *errorLabel_ = nullptr;
    QLabel *placeholder_ = nullptr;
    QWidget *fileView_ = nullptr;
    QWidget *sourceBar_ = nullptr;
    QLabel *sheetCaption_ = nullptr;
    QLabel *sourceName_ = nullptr;
    QLabel *profileNotice_ = nullptr;
    QComboBox *sheetPicker_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QStackedWidget *tabPages_ = nullptr;
    QSplitter *convertSplit_ = nullptr;
    QSplitter *mappingSplit_ = nullptr;
    QScrollArea *mappingPane_ = nullptr;
    ColumnMappingView *mappingView_ = nullptr;
    MappingProfilePicker *picker_ = nullptr;
    QPushButton *editMapping_ = nullptr;
    QLabel *proposalNotice_ = nullptr;
    RawGridView *grid_ = nullptr;
    MappedPreviewView *preview_ = nullptr;
    bool tellingStoreProblem_ = false;
};

} // namespace tv::ui
