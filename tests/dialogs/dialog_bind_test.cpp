// The loop-antenna and DAB controls go from the reports through the model to the dialog forms.
#include "dialogs/dialog_bind.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "dialog_fixture.h"
#include "dialogs/dab_picture_decode.h"
#include "state/report_handlers.h"

namespace kv {
namespace {

// Builds the item key that ReportHandlers::handle expects: 0xF5 in the low byte and the report
// number in the next one. For example, item(55) is 0x37F5.
uint32_t item(uint8_t number) { return 0xF5u | uint32_t(number) << 8; }

// Connects real ReportHandlers to the fixture's state and model. The DAB picture hook draws
// straight into F_DAB, and the antenna hook only counts calls. `seen` holds the model revision
// that was last applied to the forms.
struct BindRig : test::DialogFixture {
    ReportHooks hooks;
    std::unique_ptr<ReportHandlers> handlers;
    uint64_t seen = 0;
    int antennaRedraws = 0;

    BindRig() {
        hooks.dabPicture = [this](const QByteArray& picture) { showDabPicture(*dialogs->F_DAB, picture); };
        hooks.showAntennaPosition = [this] { ++antennaRedraws; };
        handlers = std::make_unique<ReportHandlers>(state, model, hooks, QLocale::c());
    }
    // A negative result from handle means that the report was not taken. The assertion stops the
    // test there, before apply() runs on a model that did not change.
    void report(uint8_t number, test::Words words) {
        WalkResult r;
        ASSERT_GE(handlers->handle(item(number), words.view(), r), 0);
        apply();
    }
    // Copies onto F_KRO and F_DAB only the controls changed since revision `seen`, then moves
    // `seen` forward.
    void apply() { applyDialogModel(model, seen, {dialogs->F_KRO, dialogs->F_DAB}); }
    TF_KRO& kro() { return *dialogs->F_KRO; }
};

TEST(DialogBind, LoopAntennaReportsReachTheDialog) {
    BindRig rig;
    rig.report(55, test::Words{0x2A0C, 0x0100007F});  // 12 mA, position 42, 127.0.0.1
    EXPECT_EQ(rig.kro().LConnect->text(), "KRO connected!");
    EXPECT_EQ(rig.kro().L_Current->text(), "12 mA");
    EXPECT_TRUE(rig.kro().B_Off->isChecked());
    // The handler asks for one redraw of the antenna position through the hook.
    EXPECT_EQ(rig.antennaRedraws, 1);

    rig.report(56, test::Words{0x0A, 0x0100007F});
    EXPECT_EQ(rig.kro().L_Ver->text(),
              "Ver: 0A");  // two hexadecimal digits, as the device numbers its versions

    rig.report(55, test::Words{0x0005, 0x0100007F});  // switched off
    EXPECT_EQ(rig.kro().L_Current->text(), "5 mA");
    EXPECT_FALSE(rig.kro().B_Off->isChecked());

    // A single zero word is enough for report 57 to mark the antenna as missing.
    rig.report(57, test::Words{0});
    EXPECT_EQ(rig.kro().LConnect->text(), "KRO not found!");
}

// The forms' labels are overwritten by hand, then one model control is changed. Only that control
// may be written back, which shows that apply() uses the revision and does not copy every control.
TEST(DialogBind, OnlyChangedControlsAreApplied) {
    BindRig rig;
    rig.report(55, test::Words{0x000C, 0x0100007F});
    rig.kro().LConnect->setText("stale");
    rig.kro().L_Current->setText("stale");
    rig.model.L_Current.setText("13 mA");
    rig.apply();
    EXPECT_EQ(rig.kro().L_Current->text(), "13 mA");
    EXPECT_EQ(rig.kro().LConnect->text(), "stale");  // unchanged in the model: left alone
    EXPECT_EQ(rig.seen, rig.model.Revision);
}

// Encodes a solid red image of the given size as PNG bytes in memory.
QByteArray pngOf(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Report 59 carrying `bytes`: the count, then the bytes padded to whole words.
test::Words pictureData(const QByteArray& bytes) {
    return test::Words({uint32_t(bytes.size())}, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// Report 58 announces the total picture size, and each report 59 carries one chunk. For example,
// with a 200-byte PNG the first half gives 100 * 100 / 200 = 50 percent. The last chunk completes
// the picture, hands it to the DAB hook and resets the bar to 0.
TEST(DialogBind, DabPictureReachesTheViewAndProgressFollows) {
    BindRig rig;
    TF_DAB& dab = *rig.dialogs->F_DAB;
    const QByteArray png = pngOf(QSize(32, 24));
    const int half = png.size() / 2;
    rig.report(58, test::Words{uint32_t(png.size()), 0});
    EXPECT_EQ(dab.PB_SL->value(), 0);
    rig.report(59, pictureData(png.left(half)));
    EXPECT_EQ(dab.PB_SL->value(), int(int64_t(half) * 100 / png.size()));
    EXPECT_GT(dab.PB_SL->value(), 0);
    rig.report(59, pictureData(png.mid(half)));
    EXPECT_EQ(dab.PB_SL->value(), 0);
    ASSERT_FALSE(dab.RMOT->pixmap().isNull());
    EXPECT_EQ(dab.RMOT->pixmap().size(), QSize(32, 24));
}

// Forty bytes of 0x5A are not a picture. Both the report path and a direct call with no bytes must
// leave the 8 by 6 picture in place.
TEST(DialogBind, PictureThatDoesNotDecodeKeepsThePreviousOne) {
    BindRig rig;
    TF_DAB& dab = *rig.dialogs->F_DAB;
    ASSERT_TRUE(showDabPicture(dab, pngOf(QSize(8, 6))));
    const QByteArray junk(40, char(0x5A));
    rig.report(58, test::Words{uint32_t(junk.size()), 0});
    rig.report(59, pictureData(junk));
    EXPECT_EQ(dab.RMOT->pixmap().size(), QSize(8, 6));
    EXPECT_FALSE(showDabPicture(dab, QByteArray()));
    EXPECT_EQ(dab.RMOT->pixmap().size(), QSize(8, 6));
}

// A one-bit image keeps the PNG small even when it announces a very large bitmap, which is what
// the cap test needs.
QByteArray monoPngOf(QSize size) {
    QImage image(size, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A few kilobytes of picture may announce a bitmap far beyond what the view shows: such a picture is
// refused whole and the previous one stays; a picture at the cap is taken.
TEST(DialogBind, PictureLargerThanTheCapIsRefused) {
    BindRig rig;
    TF_DAB& dab = *rig.dialogs->F_DAB;
    ASSERT_TRUE(showDabPicture(dab, pngOf(QSize(8, 6))));
    // Checks one pixel past the cap in each direction, and one very large square.
    for (const QSize size :
         {QSize(kMaxDabPictureSide + 1, 4), QSize(4, kMaxDabPictureSide + 1), QSize(6000, 6000)}) {
        // Packs both sides into one traced number. For example, 6000 by 6000 becomes 600006000.
        SCOPED_TRACE(size.width() * 100000 + size.height());
        const QByteArray png = monoPngOf(size);
        // This assertion shows that the file stays small while the bitmap it announces is large.
        ASSERT_LT(png.size(), 64 * 1024);
        EXPECT_TRUE(decodeDabPicture(png).isNull());
        EXPECT_FALSE(showDabPicture(dab, png));
        EXPECT_EQ(dab.RMOT->pixmap().size(), QSize(8, 6));
    }
    // A side exactly at kMaxDabPictureSide is accepted, so the cap is inclusive.
    EXPECT_EQ(decodeDabPicture(monoPngOf(QSize(kMaxDabPictureSide, 3))).size(), QSize(kMaxDabPictureSide, 3));
    ASSERT_TRUE(showDabPicture(dab, monoPngOf(QSize(kMaxDabPictureSide, kMaxDabPictureSide))));
    EXPECT_EQ(dab.RMOT->pixmap().size(), QSize(kMaxDabPictureSide, kMaxDabPictureSide));
}

// With no forms to write to, applyDialogModel still records the model revision as seen.
TEST(DialogBind, MissingFormsAreSkipped) {
    MainScreenModel model;
    uint64_t seen = 0;
    model.LConnect.setText("KRO connected!");
    model.PB_SL.setValue(50);
    model.L_WLAN.setText("WiFi ready!");
    applyDialogModel(model, seen, {});
    EXPECT_EQ(seen, model.Revision);
}

}  // namespace
}  // namespace kv
