#include "ui/window/content_view.h"

#include "mapping/account_field_checks.h"
#include "mapping/balance_check.h"
#include "ui/look/app_colours.h"
#include "ui/mapping/column_mapping_view.h"
#include "ui/mapping/field_template_editor_view.h"
#include "ui/rules/rename_rules_sheet.h"
#include "ui/support/desktop.h"
#include "ui/support/dialogs.h"
#include "ui/convert/export_confirmation_view.h"
#include "ui/bridge/flow_bridge.h"
#include "ui/models/mapped_preview_model.h"
#include "ui/convert/mapped_preview_view.h"
#include "ui/convert/preview_hints.h"
#include "ui/mapping/mapping_profile_picker.h"
#include "ui/mapping/proposal_marks.h"
#include "ui/models/raw_grid_model.h"
#include "ui/convert/raw_grid_view.h"
#include "ui/support/unsaved_changes_guard.h"
#include "ui/window/file_drop.h"
#include "ui/window/window_layout.h"

#include <QComboBox>
#include <QEvent>
#include <QResizeEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <variant>

namespace tv::ui {

namespace {

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton *sidebarButton(const QString &title, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(title, parent);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px; padding-right: 8px;"));
    return button;
}

int layoutMargin(const QWidget *widget, QStyle::PixelMetric metric) {
    return widget->style()->pixelMetric(metric, nullptr, widget);
}

// The closing balance the confirmation asks for: only without a balance column, whose own closing
// balance is written otherwise (and then no balance typed before may take its place).
std::optional<ExportConfirmationView::ClosingBalanceQuestion> closingBalanceQuestion(FlowBridge &bridge) {
    const flow::ConversionFlowViewModel &flow = bridge.flow();
    const auto &profile = flow.selectedProfile();
    const auto last = flow::ledgerBalanceOf(flow::StatedBalance{}, flow.mappedRows(), flow.excludedRowIDs());
    if ((profile && mapping::BalanceColumn(*profile).isMapped()) || !last) {
        bridge.setStatedClosingBalance(std::nullopt);
        return std::nullopt;
    }
    return ExportConfirmationView::ClosingBalanceQuestion{bridge.statedClosingBalance(), last->asOf};
}

} // namespace

ContentView::ContentView(const std::filesystem::path &supportFolder, Dialogs &dialogs,
                         flow::DesktopServices *desktop, QWidget *parent)
    : QWidget(parent), dialogs_(dialogs),
      bridge_(std::make_unique<FlowBridge>(supportFolder, dialogs, desktop, this)) {
    guard_ = std::make_unique<UnsavedChangesGuard>(
        dialogs,
        [this] {
            // Text typed in the mapping pane a moment ago counts as an edit too.
            if (mappingView_ != nullptr) mappingView_->flushPendingEdits();
            // An untouched proposal holds nothing the user did: it is proposed again for the file.
            return bridge_->flow().hasUnsavedProfileChanges() && !bridge_->proposalUntouched();
        },
        this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    layout->addWidget(split);
    split->addWidget(makeSidebar());

    // The detail area: the source bar (kept above the red message too, so that it says which
    // file failed) over the message, the starting text or the file view.
    auto *detailArea = new QWidget(split);
    auto *detailColumn = new QVBoxLayout(detailArea);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    detailColumn->addWidget(makeSourceBar(detailArea));
    detail_ = new QStackedWidget(detailArea);
    detailColumn->addWidget(detail_, 1);
    errorLabel_ = new QLabel(detail_);
    errorLabel_->setObjectName(QStringLiteral("errorMessage"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLabel_->setMargin(layoutMargin(this, QStyle::PM_LayoutLeftMargin));
    placeholder_ = new QLabel(tr("Open an xlsx or csv file to begin."), detail_);
    placeholder_->setObjectName(QStringLiteral("placeholder"));
    placeholder_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeholder_->setMargin(layoutMargin(this, QStyle::PM_LayoutLeftMargin));
    detail_->addWidget(errorLabel_);
    detail_->addWidget(placeholder_);
    detail_->addWidget(makeFileView());
    split->addWidget(detailArea);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    const RememberedLayout remembered = rememberedLayout();
    const int sidebar = std::max(200, remembered.sidebarWidth.value_or(220));
    split->setSizes({sidebar, std::max(400, 1100 - sidebar)});
    gridShare_ = remembered.gridShare.value_or(defaultGridShare);
    connect(split, &QSplitter::splitterMoved, this, [split] { rememberSidebarWidth(split->sizes().value(0)); });
    connect(convertSplit_, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = convertSplit_->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (sizes.size() != 2 || total <= 0) return;
        gridShare_ = double(sizes[0]) / total;
        rememberGridShare(gridShare_);
    });
    connect(mappingSplit_, &QSplitter::splitterMoved, this, [this] {
        if (mappingSplit_->count() == 3) rememberMappingShares(mappingSplit_->sizes());
    });
    convertSplit_->installEventFilter(this);

    // A spreadsheet dropped on the window opens as through the Open button.
    FileDropTarget::install(
        this, [this](const std::filesystem::path &file) { openRequested(file); },
        [this](const QString &text, const QString &detail) { dialogs_.showProblem(this, text, detail); });

    connect(bridge_.get(), &FlowBridge::changed, this, &ContentView::flowChanged);
    connect(bridge_.get(), &FlowBridge::suspended, this, &ContentView::suspend);
    connect(bridge_.get(), &FlowBridge::suspended, this, [this](bool suspended) {
        if (!suspended) fitGrid();
    });
    connect(grid_->model(), &RawGridModel::headerRowChosen, this,
            [this](std::size_t row) { bridge_->setHeaderRowIndex(row); });
    connect(preview_->model(), &MappedPreviewModel::exclusionToggled, this,
            [this](std::size_t row, bool excluded) { bridge_->setRowExcluded(row, excluded); });
    // A proposal's unsure choices are named under the preview's summary while they stand.
    preview_->hintsView()->moreHints = [this] { return unsureProposalHints(*bridge_); };
    connect(bridge_.get(), &FlowBridge::proposalChanged, preview_, &MappedPreviewView::refreshSummary);
    connect(bridge_.get(), &FlowBridge::proposalChanged, this,
            [this] { proposalNotice_->setVisible(bridge_->proposalInUse().has_value()); });

    showDetail();
    showSource();
    showProfiles();
    showTab();
    setTextColour(errorLabel_, appRed(palette()));
    setTextColour(placeholder_, secondaryText(palette()));
    setTextColour(profileNotice_, appOrange(palette()));
    setTextColour(proposalNotice_, secondaryText(palette()));
    if (flow().storeProblem()) QTimer::singleShot(0, this, &ContentView::tellStoreProblem);
}

ContentView::~ContentView() = default;

const flow::ConversionFlowViewModel &ContentView::flow() const { return bridge_->flow(); }

QWidget *ContentView::makeSidebar() {
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(200);
    auto *column = new QVBoxLayout(sidebar);
    column->setSpacing(12);
    openButton_ = sidebarButton(tr("Open xlsx or csv\u2026"), QStringLiteral("openButton"), sidebar);
    exportButton_ = sidebarButton(tr("Export QFX\u2026"), QStringLiteral("exportButton"), sidebar);
    column->addWidget(openButton_);
    column->addWidget(divider(sidebar));
    column->addWidget(exportButton_);
    column->addWidget(divider(sidebar));
    column->addStretch(1);
    connect(openButton_, &QPushButton::clicked, this, &ContentView::openClicked);
    connect(exportButton_, &QPushButton::clicked, this, &ContentView::exportClicked);
    return sidebar;
}

QWidget *ContentView::makeSourceBar(QWidget *parent) {
    sourceBar_ = new QWidget(parent);
    sourceBar_->setObjectName(QStringLiteral("sourceBar"));
    const int left = layoutMargin(this, QStyle::PM_LayoutLeftMargin);
    const int right = layoutMargin(this, QStyle::PM_LayoutRightMargin);
    auto *bar = new QHBoxLayout(sourceBar_);
    bar->setSpacing(4);
    bar->setContentsMargins(left, 8, right, 0);
    auto *sourceCaption = new QLabel(tr("Source:"), sourceBar_);
    setTextColour(sourceCaption, secondaryText(palette()));
    sourceName_ = new QLabel(sourceBar_);
    sourceName_->setObjectName(QStringLiteral("sourceName"));
    sourceName_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(sourceName_, &QLabel::customContextMenuRequested, this, &ContentView::showSourceMenu);
    profileNotice_ = new QLabel(sourceBar_);
    profileNotice_->setObjectName(QStringLiteral("profileNotice"));
    profileNotice_->setContentsMargins(12, 0, 0, 0);
    // The sheet of a workbook with several, next to the file's name.
    sheetPicker_ = new QComboBox(sourceBar_);
    sheetPicker_->setObjectName(QStringLiteral("sheetPicker"));
    sheetPicker_->setAccessibleName(tr("Sheet"));
    sheetPicker_->setToolTip(tr("The sheet of the workbook to convert"));
    sheetPicker_->hide();
    connect(sheetPicker_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0) bridge_->selectSheet(static_cast<std::size_t>(index));
    });
    sheetCaption_ = new QLabel(tr("Sheet:"), sourceBar_);
    sheetCaption_->setBuddy(sheetPicker_);
    setTextColour(sheetCaption_, secondaryText(palette()));
    sheetCaption_->setContentsMargins(12, 0, 0, 0);
    sheetCaption_->hide();
    bar->addWidget(sourceCaption);
    bar->addWidget(sourceName_);
    bar->addWidget(sheetCaption_);
    bar->addWidget(sheetPicker_);
    bar->addWidget(profileNotice_);
    bar->addStretch(1);
    return sourceBar_;
}

QWidget *ContentView::makeFileView() {
    fileView_ = new QWidget(this);
    fileView_->setObjectName(QStringLiteral("fileView"));
    auto *column = new QVBoxLayout(fileView_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int left = layoutMargin(this, QStyle::PM_LayoutLeftMargin);
    const int right = layoutMargin(this, QStyle::PM_LayoutRightMargin);
    const int top = layoutMargin(this, QStyle::PM_LayoutTopMargin);

    // Tab switch: segments without bodies; the tab rule runs before a change is kept.
    tabs_ = new QTabBar(fileView_);
    tabs_->setObjectName(QStringLiteral("tabSwitch"));
    tabs_->setAccessibleName(tr("Tab"));
    tabs_->addTab(tr("Convert"));
    tabs_->addTab(tr("Mapping"));
    tabs_->setExpanding(true);
    tabs_->setDocumentMode(true);
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(left, 6, right, 6);
    tabRow->addWidget(tabs_, 1);
    column->addLayout(tabRow);
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        const DetailTab wanted = index == 1 ? DetailTab::mapping : DetailTab::convert;
        if (wanted != selectedTab_) requestTab(wanted);
    });

    grid_ = new RawGridView(flow(), fileView_);
    preview_ = new MappedPreviewView(flow(), fileView_);
    // A hint's fix is an edit of the working copy like any on the Mapping tab (rule 1).
    preview_->hintsView()->applyFix = [this](const std::function<void(mapping::MappingProfile &)> &fix) {
        if (bridge_->isBusy()) return;
        const auto &selected = flow().selectedProfile();
        mapping::MappingProfile profile = selected ? *selected : mapping::MappingProfile::blank();
        fix(profile);
        bridge_->setSelectedProfile(std::move(profile));
    };
    grid_->setMinimumHeight(120);
    preview_->setMinimumHeight(120);

    tabPages_ = new QStackedWidget(fileView_);
    // Convert: the picker row above the grid and the preview.
    auto *convertPage = new QWidget(tabPages_);
    auto *convertColumn = new QVBoxLayout(convertPage);
    convertColumn->setContentsMargins(0, 0, 0, 0);
    convertColumn->setSpacing(12);
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(left, top, right, 0);
    picker_ = new MappingProfilePicker([this](std::optional<base::Uuid> id) { return bridge_->selectProfile(id); },
                                       convertPage);
    editMapping_ = new QPushButton(tr("Edit Mapping\u2026"), convertPage);
    editMapping_->setObjectName(QStringLiteral("editMappingButton"));
    connect(editMapping_, &QPushButton::clicked, this, [this] {
        // No question: going to the Mapping tab loses nothing.
        selectedTab_ = DetailTab::mapping;
        showTab();
    });
    proposalNotice_ = new QLabel(tr("Proposed from this file: look it over on the Mapping tab."), convertPage);
    proposalNotice_->setObjectName(QStringLiteral("proposalNotice"));
    proposalNotice_->setWordWrap(true); // a narrow window wraps it rather than growing
    proposalNotice_->hide();
    pickerRow->addWidget(picker_, 1);
    pickerRow->addWidget(editMapping_);
    pickerRow->addWidget(proposalNotice_, 1);
    pickerRow->addStretch(0);
    convertColumn->addLayout(pickerRow);
    convertSplit_ = new QSplitter(Qt::Vertical, convertPage);
    convertSplit_->setChildrenCollapsible(false);
    convertColumn->addWidget(convertSplit_, 1);
    tabPages_->addWidget(convertPage);

    // Mapping: the pane above the same grid and preview.
    mappingSplit_ = new QSplitter(Qt::Vertical, tabPages_);
    mappingSplit_->setChildrenCollapsible(false);
    mappingPane_ = new QScrollArea(mappingSplit_);
    mappingPane_->setObjectName(QStringLiteral("mappingPane"));
    mappingPane_->setWidgetResizable(true);
    mappingPane_->setMinimumHeight(120);
    mappingPane_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mappingView_ = new ColumnMappingView(*bridge_, dialogs_, mappingPane_);
    mappingView_->openTemplateEditor = [this](mapping::QFXField field, QWidget *anchor) {
        (new FieldTemplateEditorView(*bridge_, field, anchor))->popUp(); // deletes itself once closed
    };
    mappingView_->openRenameRules = [this] {
        RenameRulesSheet sheet(*bridge_, this);
        sheet.exec();
    };
    mappingPane_->setWidget(mappingView_);
    mappingSplit_->addWidget(mappingPane_);
    tabPages_->addWidget(mappingSplit_);
    column->addWidget(tabPages_, 1);
    return fileView_;
}

void ContentView::showDetail() {
    if (flow().errorMessage()) {
        errorLabel_->setText(QString::fromStdString(*flow().errorMessage()));
        detail_->setCurrentWidget(errorLabel_);
    } else if (flow().currentGrid() != nullptr) {
        detail_->setCurrentWidget(fileView_);
    } else {
        detail_->setCurrentWidget(placeholder_);
    }
    sourceBar_->setVisible(flow().sourceURL().has_value() && detail_->currentWidget() != placeholder_);
    exportButton_->setEnabled(!bridge_->isBusy() && exportOffered());
    exportButton_->setToolTip(!bridge_->isBusy() && flow().everyRowExportedBefore()
                                  ? tr("Every row of this file was exported before")
                                  : QString());
}

// Also when every row was exported before: the button then says so and asks before exporting
// them again, instead of going dead without a word.
bool ContentView::exportOffered() const { return flow().canExport() || flow().everyRowExportedBefore(); }

QString ContentView::lastExportText() const {
    // The latest export among the rows left out as exported before, as their status says it.
    const auto &rows = flow().mappedRows();
    const flow::ExportMemory::Export *latest = nullptr;
    QString text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto *earlier = flow().exportedBefore(i);
        if (earlier == nullptr) continue;
        const auto &from = flow().exportOf(*earlier);
        if (latest != nullptr && from.exportedOn <= latest->exportedOn) continue;
        const auto *status = flow().rowStatuses().find(rows[i].id);
        if (status == nullptr ||
            !std::holds_alternative<mapping::RowDiagnostics::RowStatus::ExportedBefore>(status->disposition))
            continue;
        const auto &before = std::get<mapping::RowDiagnostics::RowStatus::ExportedBefore>(status->disposition);
        latest = &from;
        text = tr("%1 (%2)").arg(QString::fromStdString(before.exportedOnText),
                                 QString::fromStdString(std::filesystem::path(before.exportedTo).filename().string()));
    }
    return text;
}

void ContentView::showSource() {
    if (const auto &source = flow().sourceURL()) {
        sourceName_->setText(QString::fromStdString(source->filename().string()));
        sourceName_->setToolTip(QString::fromStdString(source->string()));
        sourceName_->setAccessibleName(QString::fromStdString(source->filename().string()));
        sourceName_->show();
    } else {
        sourceName_->clear();
        sourceName_->hide();
    }
    const auto &sheets = flow().sheetGrids();
    {
        const QSignalBlocker blocker(sheetPicker_);
        sheetPicker_->clear();
        for (const auto &sheet : sheets) sheetPicker_->addItem(QString::fromStdString(sheet.sheetName()));
        sheetPicker_->setCurrentIndex(static_cast<int>(flow().selectedSheetIndex()));
    }
    sheetPicker_->setVisible(sheets.size() > 1);
    sheetCaption_->setVisible(sheets.size() > 1);
    if (const auto &notice = flow().profileNotice()) {
        profileNotice_->setText(QString::fromStdString(*notice));
        profileNotice_->show();
    } else {
        profileNotice_->clear();
        profileNotice_->hide();
    }
}

void ContentView::showProfiles() {
    const auto &selected = flow().selectedProfile();
    picker_->show(flow().profiles(), selected ? std::optional<base::Uuid>(selected->id) : std::nullopt);
}

void ContentView::showTab() {
    // The grid and the preview live in whichever tab is shown.
    const bool mapping = selectedTab_ == DetailTab::mapping;
    QSplitter *target = mapping ? mappingSplit_ : convertSplit_;
    if (grid_->parentWidget() != target) {
        target->addWidget(grid_);
        target->addWidget(preview_);
        // On the Convert tab a grow of the window goes to the preview: the grid already has the
        // height its rows need, or its share.
        target->setStretchFactor(target->indexOf(grid_), mapping ? 1 : 0);
        target->setStretchFactor(target->indexOf(preview_), 1);
        if (mapping) {
            const int height = std::max(tabPages_->height(), 600);
            // The stack's height: a page not shown yet has not been laid out.
            const int shown = tabPages_->height() - 2 * mappingSplit_->handleWidth();
            if (const auto sizes = sizesFromShares(rememberedLayout().mappingShares,
                                                   shown >= 3 * smallestPane ? shown : height);
                sizes && sizes->size() == 3) {
                mappingSplit_->setSizes(*sizes);
            } else {
                // Most of the height to the pane, which is what the tab is for; the grid keeps a
                // few rows and the preview enough to watch an edit land.
                mappingSplit_->setSizes({height * 11 / 20, height * 3 / 20, height * 6 / 20});
            }
        }
    }
    tabPages_->setCurrentIndex(mapping ? 1 : 0);
    {
        const QSignalBlocker blocker(tabs_);
        tabs_->setCurrentIndex(mapping ? 1 : 0);
    }
    orderTabStops();
    if (!mapping) fitGrid();
}

// Reading order: the switch, then on the Convert tab the profile row before the grid and the
// preview; on the Mapping tab the pane before them. Moving the grid and the preview between the
// tabs' splitters would otherwise leave them wherever the move put them in the chain.
void ContentView::orderTabStops() {
    QWidget *previous = tabs_;
    const auto next = [&previous](QWidget *widget) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    };
    if (selectedTab_ == DetailTab::mapping) {
        // The pane's own order stands; the grid and the preview follow its last stop.
        QWidget *last = nullptr;
        for (QWidget *widget = mappingView_->nextInFocusChain(); widget != mappingView_ && widget != nullptr;
             widget = widget->nextInFocusChain()) {
            if (!mappingView_->isAncestorOf(widget)) break;
            if (widget->focusPolicy() & Qt::TabFocus) last = widget;
        }
        if (last != nullptr) previous = last;
    } else {
        next(picker_->comboBox());
        next(editMapping_);
    }
    // The grid, then whatever the preview holds, in the order it was built (top to bottom).
    next(grid_->table());
    std::vector<QWidget *> added;
    for (QWidget *widget : preview_->findChildren<QWidget *>()) {
        if (widget->isWindow() || !(widget->focusPolicy() & Qt::TabFocus)) continue;
        if (std::any_of(added.begin(), added.end(), [widget](QWidget *outer) { return outer->isAncestorOf(widget); }))
            continue;
        next(widget);
        added.push_back(widget);
    }
}

void ContentView::fitGrid(std::optional<int> splitHeight) {
    if (selectedTab_ != DetailTab::convert || bridge_->isBusy() || convertSplit_->count() != 2) return;
    const QList<int> sizes = convertSplit_->sizes();
    const int total = splitHeight ? *splitHeight - convertSplit_->handleWidth() : sizes.value(0) + sizes.value(1);
    if (total <= 0) return;
    const int grid = gridPaneHeight(grid_->rowsHeight(), total, gridShare_);
    if (grid != sizes.value(0)) convertSplit_->setSizes({grid, total - grid});
}

bool ContentView::eventFilter(QObject *watched, QEvent *event) {
    // Before the splitter's own handling, which hands the change in height to the preview.
    if (watched == convertSplit_ && event->type() == QEvent::Resize)
        fitGrid(static_cast<QResizeEvent *>(event)->size().height());
    return QWidget::eventFilter(watched, event);
}

bool ContentView::requestTab(DetailTab tab) {
    // Going to the Mapping tab, or staying out of it, needs no question; leaving it drops unsaved
    // edits only when the user agrees.
    if (tab == DetailTab::mapping || selectedTab_ != DetailTab::mapping) {
        selectedTab_ = tab;
        showTab();
        return true;
    }
    if (!guard_->confirmDiscardingChanges()) {
        showTab(); // the switch shows Mapping again
        return false;
    }
    // An untouched proposal goes to the Convert tab with the file it was made for.
    if (!bridge_->proposalUntouched()) bridge_->discardProfileChanges();
    selectedTab_ = tab;
    showTab();
    return true;
}

void ContentView::endTyping() {
    // A field being typed in hands its text over when it loses focus.
    if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget()); field != nullptr && isAncestorOf(field)) {
        field->clearFocus();
        field->setFocus();
    }
    if (mappingView_ != nullptr) mappingView_->flushPendingEdits();
}

void ContentView::undoProfileEdit() {
    if (bridge_->isBusy()) return;
    endTyping();
    bridge_->undoProfileEdit();
}

void ContentView::redoProfileEdit() {
    if (bridge_->isBusy()) return;
    endTyping();
    bridge_->redoProfileEdit();
}

void ContentView::openClicked() {
    if (bridge_->isBusy()) return;
    if (!guard_->confirmOpeningOtherFile()) return;
    const auto file = dialogs_.chooseSpreadsheetFile(this, flow().lastOpenedFolderURL());
    if (!file) return;
    openFile(*file);
}

void ContentView::openRequested(const std::filesystem::path &file) {
    if (bridge_->isBusy()) return;
    if (!guard_->confirmOpeningOtherFile()) return;
    openFile(file);
}

void ContentView::openFile(const std::filesystem::path &file) {
    bridge_->openFile(file);
    // A file no saved profile was chosen for or found by starts with the mapping proposed from it.
    bridge_->proposeForOpenFile();
    if (!flow().errorMessage() && flow().currentGrid() != nullptr && flow().sourceURL())
        emit fileOpened(*flow().sourceURL());
}

void ContentView::exportClicked() {
    if (bridge_->isBusy() || !exportOffered()) return;
    if (!flow().canExport()) {
        // Every row was exported before: nothing new, so no empty confirmation; exporting them
        // again is the user's choice.
        if (!dialogs_.askExportAgain(this, flow().exportedBeforeLeftOut(), lastExportText())) return;
        bridge_->includeExportedAgain();
        if (!flow().canExport()) return;
    }
    // A profile stored before its account fields were checked: refused before anything is asked.
    const auto &profile = flow().selectedProfile();
    if (const auto problem = mapping::accountSettingsProblem(profile ? profile->accountSettings : mapping::AccountSettings{})) {
        bridge_->refuseExport(problem->message);
        return;
    }
    // A fresh sheet for every check: the acknowledgement starts unticked each time.
    const std::unique_ptr<ExportConfirmationView> sheet = makeConfirmationSheet();
    const int answer = runSheet ? runSheet(*sheet) : sheet->exec();
    if (answer != QDialog::Accepted) return;
    if (sheet->asksClosingBalance()) bridge_->setStatedClosingBalance(sheet->statedClosingBalance());
    const auto outcome = bridge_->exportConfirmed();
    emit exportFinished(static_cast<int>(outcome));
}

std::unique_ptr<ExportConfirmationView> ContentView::makeConfirmationSheet() {
    // The question first: it forgets a balance given for another statement before the check is made.
    auto closing = closingBalanceQuestion(*bridge_);
    return std::make_unique<ExportConfirmationView>(bridge_->makeExportCheck(), std::move(closing), this);
}

void ContentView::showSourceMenu(const QPoint &at) {
    const auto &source = flow().sourceURL();
    if (!source) return;
    const std::filesystem::path file = *source;
    QMenu menu(this);
    menu.addAction(tr("Show in Finder"), this, [file] { revealInFileManager(file); });
    menu.addAction(tr("Copy Path"), this,
                   [file] { copyTextToClipboard(QString::fromStdString(file.string())); });
    menu.exec(sourceName_->mapToGlobal(at));
}

void ContentView::suspend(bool suspended) {
    grid_->model()->setSuspended(suspended);
    preview_->model()->setSuspended(suspended);
    exportButton_->setEnabled(!suspended && exportOffered());
}

void ContentView::flowChanged(const flow::FieldSet &fields) {
    using flow::FlowField;
    grid_->model()->flowChanged(fields);
    preview_->model()->flowChanged(fields);
    if (fields.has(FlowField::errorMessage) || fields.has(FlowField::sheetGrids) ||
        fields.has(FlowField::selectedSheetIndex) || fields.has(FlowField::mappedRows) ||
        fields.has(FlowField::excludedRowIDs))
        showDetail();
    if (fields.has(FlowField::sourceURL) || fields.has(FlowField::profileNotice) ||
        fields.has(FlowField::sheetGrids) || fields.has(FlowField::selectedSheetIndex))
        showSource();
    if (fields.has(FlowField::profiles) || fields.has(FlowField::selectedProfile)) showProfiles();
    proposalNotice_->setVisible(bridge_->proposalInUse().has_value());
    if (fields.has(FlowField::sheetGrids) || fields.has(FlowField::selectedSheetIndex) ||
        fields.has(FlowField::errorMessage))
        fitGrid();
    if (fields.has(FlowField::storeProblem) && flow().storeProblem())
        QTimer::singleShot(0, this, &ContentView::tellStoreProblem);
}

void ContentView::tellStoreProblem() {
    if (tellingStoreProblem_ || !flow().storeProblem()) return;
    tellingStoreProblem_ = true;
    const QString text = QString::fromStdString(*flow().storeProblem());
    bridge_->clearStoreProblem();
    const bool failedSave = text.startsWith(QStringLiteral("Could not save"));
    dialogs_.showProblem(this, text,
                         failedSave ? tr("Your changes are still in this window: save them again "
                                         "once the problem is fixed.")
                                    : QString());
    tellingStoreProblem_ = false;
}

} // namespace tv::ui
