// The profile chooser of the Convert tab and the mapping pane: "Mapping profile", "New mapping"
// (no profile) and the saved profiles in list order. A choice the window refuses (unsaved edits
// the user keeps) snaps back to the profile still in use.
#pragma once

#include "flow/conversion_flow.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;

namespace tv::ui {

class MappingProfilePicker : public QWidget {
    Q_OBJECT

public:
    using OnSelect = std::function<bool(std::optional<base::Uuid>)>;

    explicit MappingProfilePicker(OnSelect onSelect, QWidget *parent = nullptr);

    // Shows these profiles and this selection; the user's choice goes to onSelect.
    void show(const std::vector<mapping::MappingProfile> &profiles, std::optional<base::Uuid> selectedID);
    QComboBox *comboBox() const { return combo_; }

private:
    void chosen(int index);

    OnSelect onSelect_;
    QComboBox *combo_;
    std::vector<std::optional<base::Uuid>> ids_;
    std::optional<base::Uuid> selectedID_;
};

} // namespace tv::ui
