// Points each control member of TFMain at the widget of the same name built from the layout table.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include "screen/main_form.h"

namespace kv {

// Finds a control by object name among the canvas's direct children only, so a widget nested
// inside another control is never returned. findChild also checks the type: a widget with the
// right name but of a type that is not a T gives nullptr, exactly as a missing name does.
template <class T>
T* TFMain::take(const char* name) {
    // The name is Latin-1 text and must match the objectName set when the control was built
    // (ValueField and ShapeWidget set it from their layout row's name).
    T* w = canvas_->findChild<T*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    // Stops a debug build with the missing name in the message. When asserts are compiled out,
    // nullptr is returned and the member stays null.
    Q_ASSERT_X(w, "TFMain", name);
    return w;
}

// Needs canvas_ and every control of the layout to exist already. Each line is one independent
// lookup, so their order does not matter. Any name the table lacks, or that was built as another
// type, trips the assert in take.
void TFMain::bindMembers() {
    // The value fields must be ValueField instances; a placeholder of another class with one of
    // these names fails the lookup.
    EFreq1 = take<ValueField>("EFreq1");
    EDemod = take<ValueField>("EDemod");
    EBW = take<ValueField>("EBW");
    EShift = take<ValueField>("EShift");
    ENotchW = take<ValueField>("ENotchW");
    ENotchP = take<ValueField>("ENotchP");
    EAGCL = take<ValueField>("EAGCL");
    EThresh = take<ValueField>("EThresh");
    EDNR = take<ValueField>("EDNR");
    EReso = take<ValueField>("EReso");
    ELTop = take<ValueField>("ELTop");
    ESpan = take<ValueField>("ESpan");
    ERefresh = take<ValueField>("ERefresh");
    ETime = take<ValueField>("ETime");
    ESigB = take<ValueField>("ESigB");
    ESpecB = take<ValueField>("ESpecB");
    EGridB = take<ValueField>("EGridB");
    ENBP = take<ValueField>("ENBP");
    ENBD = take<ValueField>("ENBD");
    EHold = take<ValueField>("EHold");
    EAttack = take<ValueField>("EAttack");
    EFreq2 = take<ValueField>("EFreq2");
    EResoD = take<ValueField>("EResoD");
    ELBot = take<ValueField>("ELBot");
    EStepsRX = take<ValueField>("EStepsRX");
    E_File = take<ValueField>("E_File");
    // The keys must be QPushButton or a subclass of it.
    B_Zero = take<QPushButton>("B_Zero");
    B_Tune = take<QPushButton>("B_Tune");
    B_Touch = take<QPushButton>("B_Touch");
    B_OFF = take<QPushButton>("B_OFF");
    B_KRO = take<QPushButton>("B_KRO");
    B_Stereo = take<QPushButton>("B_Stereo");
    B_Filter = take<QPushButton>("B_Filter");
    B_Lock = take<QPushButton>("B_Lock");
    B_Rec = take<QPushButton>("B_Rec");
    B_Setup = take<QPushButton>("B_Setup");
    B_System = take<QPushButton>("B_System");
    B_Mike = take<QPushButton>("B_Mike");
    B_WiFi = take<QPushButton>("B_WiFi");
    B_Memory = take<QPushButton>("B_Memory");
    B_Recorder = take<QPushButton>("B_Recorder");
    // EUndo is looked up as a key, not as a value field, despite its E prefix.
    EUndo = take<QPushButton>("EUndo");
    // QLabel lookups: a QLabel subclass passes, any other widget type fails.
    LWiFi = take<QLabel>("LWiFi");
    LHeadphone = take<QLabel>("LHeadphone");
    LLoudspeaker = take<QLabel>("LLoudspeaker");
    L_Att = take<QLabel>("L_Att");
    L_Bright = take<QLabel>("L_Bright");
    Lhigh = take<QLabel>("Lhigh");
    LRange = take<QLabel>("LRange");
    Llow = take<QLabel>("Llow");
    LERange = take<QLabel>("LERange");
    Label16 = take<QLabel>("Label16");
    Label42 = take<QLabel>("Label42");
    LMod = take<QLabel>("LMod");
    Lms = take<QLabel>("Lms");
    LRefresh = take<QLabel>("LRefresh");
    LPegel = take<QLabel>("LPegel");
    LSMeter = take<QLabel>("LSMeter");
    LALC = take<QLabel>("LALC");
    LBatt = take<QLabel>("LBatt");
    LCLK = take<QLabel>("LCLK");
    LUTC = take<QLabel>("LUTC");
    LLat = take<QLabel>("LLat");
    LLong = take<QLabel>("LLong");
    LAlt = take<QLabel>("LAlt");
    LPTY = take<QLabel>("LPTY");
    LPI = take<QLabel>("LPI");
    LRDS = take<QLabel>("LRDS");
    Label1 = take<QLabel>("Label1");
    Label2 = take<QLabel>("Label2");
    Label3 = take<QLabel>("Label3");
    Label4 = take<QLabel>("Label4");
    Label5 = take<QLabel>("Label5");
    Label6 = take<QLabel>("Label6");
    Label7 = take<QLabel>("Label7");
    LWLANDevice = take<QLabel>("LWLANDevice");
    LSYNCSB = take<QLabel>("LSYNCSB");
    LM120dBm = take<QLabel>("LM120dBm");
    LM80dBm = take<QLabel>("LM80dBm");
    LM40dBm = take<QLabel>("LM40dBm");
    L0dBm = take<QLabel>("L0dBm");
    // Bars, scroll bars and sliders are checked against their exact Qt base classes.
    PBWiFi = take<QProgressBar>("PBWiFi");
    PBMod = take<QProgressBar>("PBMod");
    PBat = take<QProgressBar>("PBat");
    SBKH = take<QScrollBar>("SBKH");
    SBLSP = take<QScrollBar>("SBLSP");
    TB_Att = take<QSlider>("TB_Att");
    TB_Bright = take<QSlider>("TB_Bright");
    TBWFH = take<QSlider>("TBWFH");
    TBWFL = take<QSlider>("TBWFL");
    // Looked up as plain QWidget, so only the name is checked: a ShapeWidget, PainterWidget or any
    // other widget with the name passes.
    CB_Arrow = take<QWidget>("CB_Arrow");
    Panel2 = take<QWidget>("Panel2");
    Panel3 = take<QWidget>("Panel3");
    Panel4 = take<QWidget>("Panel4");
    Panel5 = take<QWidget>("Panel5");
    Panel6 = take<QWidget>("Panel6");
    Panel7 = take<QWidget>("Panel7");
    Panel9 = take<QWidget>("Panel9");
    Rxgrid1 = take<QWidget>("Rxgrid1");
    Rxgrid2 = take<QWidget>("Rxgrid2");
    Rxgrid3 = take<QWidget>("Rxgrid3");
    RPegel = take<QWidget>("RPegel");
    RNB = take<QWidget>("RNB");
    S_Geber = take<QWidget>("S_Geber");
    S_Pitch = take<QWidget>("S_Pitch");
    SBKHN = take<QWidget>("SBKHN");
    SBLSPN = take<QWidget>("SBLSPN");
    // The scale lines are also checked by name only, so a replacement of any widget type still
    // binds.
    Line1 = take<QWidget>("Line1");
    Line2 = take<QWidget>("Line2");
    Line3 = take<QWidget>("Line3");
    Line4 = take<QWidget>("Line4");
    Line5 = take<QWidget>("Line5");
    Line6 = take<QWidget>("Line6");
    Line7 = take<QWidget>("Line7");
    Line8 = take<QWidget>("Line8");
    Line9 = take<QWidget>("Line9");
    Line10 = take<QWidget>("Line10");
    Line11 = take<QWidget>("Line11");
    Line12 = take<QWidget>("Line12");
    Line13 = take<QWidget>("Line13");
    Line14 = take<QWidget>("Line14");
    Line15 = take<QWidget>("Line15");
    Line16 = take<QWidget>("Line16");
    Line17 = take<QWidget>("Line17");
    Line18 = take<QWidget>("Line18");
    Line19 = take<QWidget>("Line19");
    Line20 = take<QWidget>("Line20");
    Line21 = take<QWidget>("Line21");
    Line22 = take<QWidget>("Line22");
    Line23 = take<QWidget>("Line23");
    Line24 = take<QWidget>("Line24");
    Line25 = take<QWidget>("Line25");
    Line26 = take<QWidget>("Line26");
    Line27 = take<QWidget>("Line27");
    Line28 = take<QWidget>("Line28");
    Line29 = take<QWidget>("Line29");
    Line30 = take<QWidget>("Line30");
    Line31 = take<QWidget>("Line31");
    Line32 = take<QWidget>("Line32");
    Line33 = take<QWidget>("Line33");
    Line34 = take<QWidget>("Line34");
    Line35 = take<QWidget>("Line35");
    Line36 = take<QWidget>("Line36");
    Line37 = take<QWidget>("Line37");
    Line38 = take<QWidget>("Line38");
}

}  // namespace kv
