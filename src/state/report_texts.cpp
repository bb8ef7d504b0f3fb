// Text-carrying main-screen reports: levels, broadcast and position texts, loop-antenna status and the
// slideshow picture data.
#include <cstring>

#include "link/antenna.h"
#include "link/device_names.h"
#include "state/report_handlers.h"

namespace kv {

// A text filling all max bytes needs no terminating zero; each byte becomes one Latin-1 character.
QString reportText(const uint8_t* bytes, size_t max) {
    const void* zero = std::memchr(bytes, 0, max);
    const size_t n = zero ? size_t(static_cast<const uint8_t*>(zero) - bytes) : max;
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes), qsizetype(n));
}

namespace {

// Dotted text of an address carried in network byte order (its first byte is the first number).
QString dottedAddress(const uint8_t* bytes) {
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

}  // namespace

QString ReportHandlers::oneDecimal(double v) const { return locale_.toString(v, 'f', 1); }

// Tenths to one decimal in the current locale: -735 gives -73.5 dBm.
QString ReportHandlers::levelText(int32_t tenths) const {
    return oneDecimal(tenths / 10.0) + (s_.levelsInDbuV() ? QStringLiteral(" dBµV") : QStringLiteral(" dBm"));
}

void ReportHandlers::levelTexts(WordView v) {
    m_.LPegel.setText(levelText(int32_t(v[0])));
    const double m = int32_t(v[1]) / 10.0;
    QString s;
    // Below -127 it shows S0 plus the negative remainder. Up to -73 it counts 6 dB steps from
    // -127, so -97 gives S5.0. Above that it shows the dB over -73, so -53 gives S9+20.0.
    if (m < -127) {
        s = QStringLiteral("S0 ") + oneDecimal(m + 127);
    } else if (m <= -73) {
        s = QStringLiteral("S") + oneDecimal((m + 127) / 6);
    } else {
        s = QStringLiteral("S9+") + oneDecimal(m + 73);
    }
    m_.LSMeter.setText(s);
    m_.LALC.setText(levelText(int32_t(v[2])));
}

void ReportHandlers::broadcastTexts(uint8_t number, WordView v) {
    const uint8_t* p = v.data();
    switch (number) {
        case report::ProgrammeType:
            // A zero first word clears all three broadcast labels, matching wordsNeeded(), which
            // then asks for only one word.
            if (v[0] == 0) {
                m_.LPTY.setText(QString());
                m_.LPI.setText(QString());
                m_.LRDS.setText(QString());
            } else {
                m_.LPTY.setText(reportText(p, 19));
            }
            break;
        case report::ProgrammeIdentification: {
            // Bytes 0 to 3 and 4 to 11 are two separate texts; a nonzero word 3 appends TP.
            QString t = reportText(p, 4) + QStringLiteral("  ") + reportText(p + 4, 8) + QStringLiteral("  ");
            if (v[3] != 0) t += QStringLiteral("TP");
            m_.LPI.setText(t);
            break;
        }
        case report::RadioText: {
            // Trailing blanks, line ends and zero bytes go; the first character always stays.
            size_t end = 64;
            while (end > 1) {
                const uint8_t c = p[end - 1];
                if (c != ' ' && c != '\n' && c != '\r' && c != 0) break;
                --end;
            }
            m_.LRDS.setText(reportText(p, end));
            break;
        }
        default:
            break;
    }
}

void ReportHandlers::positionTexts(uint8_t number, WordView v) {
    const uint8_t* p = v.data();
    if (number == report::Position) {
        m_.LUTC.setText(reportText(p, 8));
        // The fields start at bytes 0, 8 and 24, all inside the ten words wordsNeeded() requires.
        m_.LLat.setText(reportText(p + 8, 14));
        m_.LLong.setText(reportText(p + 24, 15));
    } else {
        m_.LAlt.setText(reportText(p, 7) + QStringLiteral("m"));
    }
}

void ReportHandlers::loopAntenna(uint8_t number, WordView v) {
    const uint32_t w = v[0];
    // A missing antenna returns before word 1 is read, since wordsNeeded() guarantees it only one
    // word.
    if (number == report::AntennaMissing) {
        m_.LConnect.setText(QStringLiteral("KRO not found!"));
        m_.B_KRO.setStaysPressed(false);
        m_.B_KRO.setPressed(false);
        return;
    }
    if (number == report::AntennaStatus) {
        m_.LConnect.setText(QStringLiteral("KRO connected!"));
        m_.L_Current.setText(QString::number(w & 0xFF) + QStringLiteral(" mA"));
        const int c = int((w >> 8) & 0xFF);
        // Positions run 1..232; a larger one is no direction and would be sent back by the next move
        // of "On/Off" or the wheel, so it is not taken (the antenna still counts as switched on).
        if (c != 0 && c <= antenna::kPositions) m_.AntennaPosition = c;
        // AntennaOn follows any nonzero position, even one out of range that was not stored.
        m_.AntennaOn = c != 0;
        m_.B_Off.setPressed(c != 0);
        if (hooks_.showAntennaPosition) hooks_.showAntennaPosition();
        m_.B_KRO.setStaysPressed(true);
        m_.B_KRO.setPressed(true);
    } else {
        m_.L_Ver.setText(QStringLiteral("Ver: ") +
                         QStringLiteral("%1").arg(w & 0xFF, 2, 16, QLatin1Char('0')).toUpper());
    }
    // The address is in word 1, covered by the two words wordsNeeded() asks for status and
    // version.
    m_.KroHost = dottedAddress(v.data() + 4);
    if (hooks_.kroHost) hooks_.kroHost(m_.KroHost);
}

void ReportHandlers::dabData(WordView v) {
    const uint32_t count = v[0];
    QByteArray done;
    // Picture data that arrives before any header is dropped.
    if (picture_.size() == 0) return;
    // When data() returns true the finished picture in done goes to the hook and the bar resets;
    // otherwise the bar shows progress().
    if (picture_.data(v.data() + 4, count, done)) {
        m_.PB_SL.setValue(0);
        if (hooks_.dabPicture) hooks_.dabPicture(done);
    } else {
        m_.PB_SL.setValue(picture_.progress());
    }
}

}  // namespace kv
