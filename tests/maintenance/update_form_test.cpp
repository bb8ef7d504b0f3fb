#include "maintenance/update_form.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <vector>

#include "dialogs/kro_dialog.h"
#include "state/main_screen_model.h"

namespace kv {
namespace {

TEST(UpdateForm, StartsHiddenWithItsSizeTitleAndARedLamp) {
    QWidget main;
    main.resize(1280, 800);
    TF_Update form(&main);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.objectName(), "F_Update");
    EXPECT_EQ(form.size(), QSize(776, 756));
    EXPECT_EQ(form.Label1->text(), "Software Update");
    EXPECT_EQ(form.C_WLAN->fill(), QColor::fromRgba(colour::Red));
    EXPECT_EQ(form.L_WLAN->text(), "WiFi unstable!");
    EXPECT_FALSE(form.linkReady());
    // Placed over the main form.
    EXPECT_TRUE(QRect(QPoint(0, 0), main.size()).contains(form.geometry()));
}

TEST(UpdateForm, VisibilityListenerFollowsShowAndHide) {
    TF_Update form(nullptr);
    std::vector<bool> seen;
    form.setVisibilityListener([&seen](bool visible) { seen.push_back(visible); });
    form.show();
    EXPECT_TRUE(form.isVisible());
    form.hide();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(UpdateForm, LinkReadyOnlyWithTheGreenLamp) {
    TF_Update form(nullptr);
    form.C_WLAN->setFill(QColor::fromRgba(colour::Green));
    EXPECT_TRUE(form.linkReady());
    form.C_WLAN->setFill(QColor::fromRgba(colour::Lime));
    EXPECT_FALSE(form.linkReady());
}

}  // namespace
}  // namespace kv
