/*
 * Turns a Setup or System report that has already been stored into its side effects on the
 * main-screen model. Label texts, the level scale and repaint marks are set directly. Work the
 * model can't do itself (rebuilding the grid, placing the threshold line, waking the refresher)
 * comes back as ScreenEffects flags for the caller to act on. Both functions only read the state,
 * so the page must store the report's value before calling them.
 */
#include "dialogs/screen_effects.h"

#include "link/device_names.h"
#include "state/report_handlers.h"

namespace kv {

namespace {

// The unit follows the state's dBµV flag. The LevelUnits and GainControl cases both use it, so the
// gain unit comes out the same whichever of those two reports arrives last.
QString unitText(const TReceiverState& s) {
    return s.levelsInDbuV() ? QStringLiteral("dBµV") : QStringLiteral("dBm");
}

}  // namespace

ScreenEffects setupScreenEffects(int type, const QString& rowText, const TReceiverState& s,
                                 MainScreenModel& m) {
    ScreenEffects e;
    switch (type) {
        case report::setup::WheelThreshold:
            // The label copies the row's own text, which is why the page passes rowText in.
            m.L_Auto.setText(rowText);
            break;
        case report::setup::LevelUnits: {
            const QString unit = unitText(s);
            m.LETop.setText(unit);
            m.LEBot.setText(unit);
            m.LThreshold_Unit.setText(unit);
            // The gain field's unit is a level only while the gain is automatic; manual gain stays in dB.
            m.LGain_Unit.setText(s.agcAutomatic() ? unit : QStringLiteral("dB"));
            // The four scale texts, indices 0 to 3, depend on both the unit and the current
            // frequency, so they are rebuilt on every unit report.
            const auto scale = levelScaleTexts(s.levelsInDbuV(), s.Frequency);
            m.LM120dBm.setText(QString::fromLatin1(scale[0]));
            m.LM80dBm.setText(QString::fromLatin1(scale[1]));
            m.LM40dBm.setText(QString::fromLatin1(scale[2]));
            m.L0dBm.setText(QString::fromLatin1(scale[3]));
            m.mark(tag::ELTop, 1);
            m.mark(tag::ELBot, 1);
            m.mark(tag::Panel5, 1);
            e.redraw = true;
            e.thresholdLine = true;
            break;
        }
        case report::setup::GainControl:
            if (s.agcAutomatic()) {
                m.LGain.setText(QStringLiteral("AGC Limit"));
                m.LGain_Unit.setText(unitText(s));
            } else {
                m.LGain.setText(QStringLiteral("RF Gain"));
                m.LGain_Unit.setText(QStringLiteral("dB"));
            }
            m.mark(tag::EHold, 2);
            m.mark(tag::EAttack, 2);
            e.redraw = true;
            break;
        // Only the grid depends on this setting: no marks are set, so redraw stays false and the
        // refresher is not woken.
        case report::setup::AudioResolution:
            e.rebuildGrid = true;
            break;
        case report::setup::DisplayRate:
            m.mark(tag::ETime, 1);
            m.mark(tag::Panel7, 1);
            e.redraw = true;
            break;
        default:
            break;
    }
    return e;
}

// Only a Gps report can change anything here, so nothing comes back for the caller to run.
void systemScreenEffects(int type, const TReceiverState& s, MainScreenModel& m) {
    // GPS in standby: the position and time labels say so. Enabled again, the GPS reports refill them.
    if (type != report::system::Gps || !((s.GpsWord >> 1) & 1u)) return;
    // Each of the four labels gets "Off" only on a Gps report with bit 1 of GpsWord set; nothing
    // here sets them back.
    for (ControlState* label : {&m.LUTC, &m.LLat, &m.LLong, &m.LAlt}) label->setText(QStringLiteral("Off"));
}

}  // namespace kv
