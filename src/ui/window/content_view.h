// The content of every main window: the sidebar with its two buttons and the detail area (the red
// message, the starting text, or the open file with its source bar, the Convert / Mapping switch,
// the source grid and the mapped preview). It owns the window's flow through its bridge and holds
// only presentation state of its own.
#pragma once

#include "flow/conversion_flow.h"

#include <QWidget>

#include <filesystem>
#include <memory>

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
    void exportClicked();
    bool requestTab(DetailTab tab);

    // Parts for tests and screenshots.
    QPushButton *openButton() const { return openButton_; }
    QPushButton *exportButton() const { return exportButton_; }
    QLabel *errorLabel() const { return errorLabel_; }
    QLabel *placeholderLabel() const { return placeholder_; }
    QLabel *sourceNameLabel() const { return sourceName_; }
    QLabel *profileNoticeLabel() const { return profileNotice_; }
    // Shown for a workbook with more than one sheet.
    QComboBox *sheetPicker() const { return sheetPicker_; }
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

signals:
    void exportFinished(int outcome);

private:
    QWidget *makeSidebar();
    QWidget *makeFileView();
    void flowChanged(const flow::FieldSet &fields);
    void suspend(bool suspended);
    void showDetail();
    void showSource();
    void showProfiles();
    void showTab();
    void showSourceMenu(const QPoint &at);
    void tellStoreProblem();

    Dialogs &dialogs_;
    std::unique_ptr<FlowBridge> bridge_;
    std::unique_ptr<UnsavedChangesGuard> guard_;
    DetailTab selectedTab_ = DetailTab::convert;
    bool mappingSplitSized_ = false;

    QPushButton *openButton_ = nullptr;
    QPushButton *exportButton_ = nullptr;
    QStackedWidget *detail_ = nullptr;
    QLabel *errorLabel_ = nullptr;
    QLabel *placeholder_ = nullptr;
    QWidget *fileView_ = nullptr;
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
