// The update dialog's link lamp follows the model, and only what changed is applied.
#include "maintenance/update_bind.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "dialogs/kro_dialog.h"
#include "maintenance/update_form.h"
#include "platform/drives.h"
#include "state/main_screen_model.h"

namespace kv {
namespace {

// The update form's way out, unused here.
struct NoUpdateLink : UpdateLink {
    FolderDriveMap drivesMap{"/nonexistent"};
    const DriveMap& drives() const override { return drivesMap; }
    bool linkConnected() override { return false; }
    bool write(const uint8_t*, size_t) override { return false; }
    void holdQueue(bool) override {}
    void showMessage(const QString&) override {}
};

TEST(UpdateBind, LampFollowsTheModel) {
    MainScreenModel model;
    NoUpdateLink link;
    TF_Update update(nullptr, link);
    uint64_t seen = 0;
    model.C_WLAN.setFill(colour::Green);
    model.L_WLAN.setText("WiFi ready!");
    applyUpdateModel(model, seen, &update);
    EXPECT_EQ(update.C_WLAN->fill(), QColor::fromRgba(colour::Green));
    EXPECT_EQ(update.L_WLAN->text(), "WiFi ready!");
    EXPECT_TRUE(update.linkReady());
    EXPECT_EQ(seen, model.Revision);

    update.L_WLAN->setText("stale");
    model.C_WLAN.setFill(colour::Red);
    applyUpdateModel(model, seen, &update);
    EXPECT_FALSE(update.linkReady());
    EXPECT_EQ(update.L_WLAN->text(), "stale");  // unchanged in the model: left alone

    model.L_WLAN.setText("WiFi not stable!");
    applyUpdateModel(model, seen, nullptr);  // no form: only the revision moves on
    EXPECT_EQ(seen, model.Revision);
    EXPECT_EQ(update.L_WLAN->text(), "stale");
}

}  // namespace
}  // namespace kv
