#include "ui/mapping/mapping_profile_picker.h"

#include "ui/support/wheel_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace tv::ui {

MappingProfilePicker::MappingProfilePicker(OnSelect onSelect, QWidget *parent)
    : QWidget(parent), onSelect_(std::move(onSelect)), combo_(new QComboBox(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(tr("Mapping profile"), this);
    label->setBuddy(combo_);
    layout->addWidget(label);
    layout->addWidget(combo_, 1);
    combo_->setAccessibleName(tr("Mapping profile"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Room for a profile name of 14 characters, and for "New mapping" whole in the user's language.
    combo_->setMinimumContentsLength(std::max<int>(14, int(tr("New mapping").size())));
    WheelGuard::guard(combo_);
    // At most 280 wide, unless its label in the user's language needs more beside the box.
    setMaximumWidth(std::max(280, label->sizeHint().width() + layout->spacing() + combo_->minimumSizeHint().width()));
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &MappingProfilePicker::chosen);
    show({}, std::nullopt);
}

void MappingProfilePicker::show(const std::vector<mapping::MappingProfile> &profiles,
                                std::optional<base::Uuid> selectedID) {
    const QSignalBlocker blocker(combo_);
    combo_->clear();
    ids_.clear();
    combo_->addItem(tr("New mapping"));
    ids_.push_back(std::nullopt);
    int current = 0;
    for (const auto &profile : profiles) {
        if (selectedID == profile.id) current = combo_->count();
        combo_->addItem(QString::fromStdString(profile.name));
        ids_.push_back(profile.id);
    }
    combo_->setCurrentIndex(current);
    selectedID_ = selectedID;
}

void MappingProfilePicker::chosen(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= ids_.size()) return;
    const auto id = ids_[static_cast<std::size_t>(index)];
    if (id == selectedID_) return;
    if (onSelect_ && onSelect_(id)) return; // the window's notice shows the new selection
    // Refused: back to the profile still in use.
    const QSignalBlocker blocker(combo_);
    for (std::size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == selectedID_) combo_->setCurrentIndex(static_cast<int>(i));
}

} // namespace tv::ui
