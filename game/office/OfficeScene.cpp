// OfficeScene.cpp - the office: PC taps, visitor announcements, the visits'
// outcomes, the advertising burst, the back key, and the hooks of the
// tutorial overlay and the secretary events.
#include "office/OfficeScene.h"

#include <cmath>

#include "album/CustomerListLayer.h"

#include "engine/core/clock.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"
#include "engine/ui/menu.h"
#include "lending/Gang.h"
#include "lending/LoanSelect.h"
#include "lending/TownScene.h"
#include "office/Popup_Review.h"
#include "platform/AdUtils.h"
#include "platform/Analytics.h"
#include "platform/ShareUtils.h"
#include "state/Common.h"
#include "state/DebtorData.h"
#include "state/GameLook.h"
#include "state/MapData.h"
#include "state/Models.h"
#include "state/SaveData.h"
#include "state/SoundManager.h"
#include "story/TutorialLayer.h"
#include "territory/MapListLayer.h"
#include "ui/UILayer.h"

using namespace bf;

namespace {

// The PC: an invisible button over the monitor and the tiny text on it.
const Vec2 kPcMenuPos(0, 35);
const Size kPcButtonSize(353, 200);
const Vec2 kPcLabelPos(-125, 65);
const Size kPcLabelSize(270, 180);
// Tiny on purpose: together with the line height below it lets a wrapped block of up to 19 lines
// fit on the drawn monitor.
constexpr float kPcFontSize = 4;
// The PC keeps up to 19 rendered lines; at this line height they fill the
// 113 points of the monitor's screen below the mailer's title bar.
constexpr float kPcLineHeight = 5.9f;

// Z-orders in the office.
constexpr int kZBackground = 0;
constexpr int kZHud = 1;
constexpr int kZVisitor = 5;
// Visitors at 5 cover the HUD and the knock and mail texts at 1; the tutorial overlay and the
// review pop-up at 10 cover the visitors as well.
constexpr int kZOverlay = 10;

// Door the knocks come from: the left door below territory 4, else the middle.
constexpr int kUpperOfficeArea = 4;
constexpr float kDoorLeftX = -225;
constexpr float kDoorMiddleX = 0;
// Both gaps are longer than the 0.7 s fade in runKnock, so the first knock's text is gone before
// the second one appears.
constexpr float kKnockGap = 0.9f;
constexpr float kBurstKnockGap = 0.8f;

}  // namespace

// These four are static, so the burst and the ad counts outlive a single office and carry over
// when the scene is rebuilt.
bool OfficeScene::_continue = false;
int OfficeScene::_continueCnt = 0;
int OfficeScene::_cntPcTapTotal = 0;
int OfficeScene::_pcTapCountInterstitial = 0;

void OfficeScene::ResetProcessCounters() {
    _continue = false;
    _continueCnt = 0;
    _cntPcTapTotal = 0;
    _pcTapCountInterstitial = 0;
}

// ---------------------------------------------------------------------------
// Building
// ---------------------------------------------------------------------------

Scene* OfficeScene::createScene() {
    // A rebuilt office stops a running burst; the visitors still owed stay counted.
    _continue = false;
    Scene* scene = Scene::create();
    OfficeScene* layer = OfficeScene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

// Two-step creation: a failed init deletes the layer at once, since it has not been handed to
// autorelease yet. On success the caller must add the layer to a parent to keep it alive.
OfficeScene* OfficeScene::create() {
    auto* layer = new OfficeScene();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

OfficeScene::~OfficeScene() = default;

// Territories 0 and 1 share the first picture, 2 and 3 the second, and 4 upwards the last. The
// thresholds are tested from the top down, so their order matters.
const char* OfficeScene::BackgroundFor(int area) {
    if (area >= 4) return "bg_office_2.png";
    if (area >= 2) return "bg_office_1.png";
    return "bg_office_0.png";
}

// Builds the HUD first, because the territory read from it picks the background and the music.
// Then come the PC, the tutorial state and the events that may claim the mode, and last the frame
// update and the key listener. Returning false makes create() drop the office.
bool OfficeScene::init() {
    if (!CustomLayer::init()) return false;
    m_Mode = MODE_IDLE;
    m_LoanSelect = nullptr;
    m_Gang = nullptr;
    m_Secretary = nullptr;
    m_SharePopup = nullptr;
    m_ReviewPopup = nullptr;
    m_MailSprite = nullptr;
    m_BurstPending = false;
    m_EventIndex = -1;
    m_EventLine = -1;

    AdUtils::ShowFooterAd(0);

    m_Hud = UILayer::create(UI_TYPE_OFFICE, this);
    if (!m_Hud) return false;
    const int area = m_Hud->GetCurrentArea();
    auto* background = Sprite::create(BackgroundFor(area));
    background->setPosition(Vec2(0, 0));
    addChild(background, kZBackground);
    m_Hud->ShowSceneBeyondEdges(background);
    addChild(m_Hud, kZHud);

    // Territories from 5 upwards are left out, so no target is looked up for them. The badge
    // pointer is tested last, before it is used.
    if (area < 5 && m_Hud->GetFunds() >= UILayer::GetTargetMoney(area) && m_Hud->GetTownListBadge())
        m_Hud->GetTownListBadge()->setVisible(true);

    // The PC: a plain white rectangle as both images, fully transparent.
    auto* normal = Sprite::create();
    normal->setTextureRect(Rect(0, 0, kPcButtonSize.width, kPcButtonSize.height));
    auto* pressed = Sprite::create();
    pressed->setTextureRect(Rect(0, 0, kPcButtonSize.width, kPcButtonSize.height));
    // The button has no visible picture; its white rectangles give it a touch area, and all
    // opacities are set to 0 so the monitor in the background shows through.
    m_PcButton = MenuItemSprite::create(normal, pressed, [this](Ref* s) { pcPushCallback(s); });
    m_PcButton->setOpacity(0);
    normal->setOpacity(0);
    pressed->setOpacity(0);
    m_PcMenu = Menu::create({m_PcButton});
    m_PcMenu->setPosition(kPcMenuPos);
    m_PcMenu->setOpacity(0);
    addChild(m_PcMenu);

    m_PcLabel =
        Label::createWithTTF("", kFontBold, kPcFontSize, kPcLabelSize, TextHAlignment::Left, TextVAlignment::Top);
    m_PcLabel->setTextColor(kBlack);
    // Anchored at the top left, the 270 by 180 box runs from x -125 to 145 and from y 65 down to
    // -115, so new lines are added downwards.
    m_PcLabel->setAnchorPoint(Vec2(0, 1));
    m_PcLabel->setPosition(kPcLabelPos);
    m_PcLabel->setLineHeight(kPcLineHeight);
    addChild(m_PcLabel);
    m_PcLines.clear();

    Singleton<SoundManager>::GetInstance()->PlayBGM(area >= 4 ? BGM_OFFICE_001 : BGM_OFFICE_000, true);

    m_TapCount = 0;
    // The upper bound is exclusive, so the first visitor comes after 10 to 29 taps. A new target
    // is drawn each time one is reached.
    m_TapTarget = Utils()->getRandom(kMinTapTarget, kMaxTapTarget);

    // Progress by tutorial state: an unfinished lesson starts over.
    const int tutorial = Save()->GetTutorialType();
    if (tutorial <= TUTORIAL_COLLECTED) {
        // The empty ledger is stored too (money's write flushes it).
        Singleton<DebtorData>::GetInstance()->ClearBorrowdPersons();
        Singleton<DebtorData>::GetInstance()->SaveBorrowdList();
        m_Hud->MakeMoneyLabel(kTutorialMoney);
        m_Hud->MakeLoanLabel(0);
        Save()->SetTutorialType(TUTORIAL_PC);
        openTutorialLayer(TUTORIAL_PC);
    } else if (tutorial == TUTORIAL_GANG_1 || tutorial == TUTORIAL_GANG_2) {
        // A gang lesson left in its second part goes back to the first. Its overlay is not opened
        // here but in onEnterTransitionDidFinish, once the scene has finished coming in.
        Save()->SetTutorialType(TUTORIAL_GANG_1);
    } else if (tutorial == TUTORIAL_FINISHED) {
        checkFirstEntryEvent();
    }

    CheckBackgroundGang();
    // The review gives way to an event or absence report that has already taken the mode. The
    // request stays stored in the save data until a pop-up has really opened.
    if (m_Mode == MODE_IDLE && Save()->getReviewPopupMake()) m_Mode = MODE_REVIEW;

    Analytics::SendEvent("Office", "Enter", "Office", 1);
    scheduleUpdate();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event* e) { onKeyReleased(key, e); };
    EventDispatcher::shared().addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

Vec2 OfficeScene::GetPcPosition() const { return kPcMenuPos; }

// ---------------------------------------------------------------------------
// The PC
// ---------------------------------------------------------------------------

void OfficeScene::pcPushCallback(Ref*) {
    const int tutorial = Save()->GetTutorialType();
    // Taps are dropped outside idle mode and in the two tutorial steps where the PC is not meant
    // to react. Nothing is counted or typed for them.
    if (m_Mode != MODE_IDLE || tutorial == TUTORIAL_TOWN || tutorial == TUTORIAL_THREATEN_1) return;
    if (m_Hud->GetLoan() >= kMaxLoans) {
        ShareUtils::ShowAlert("もう貸せません！", "貸出人数が最大です！街へ回収に行きましょう。");
        return;
    }

    showTapFeedback();

    // Counting pauses while the video button is on show. The 200th tap is the first above 199; if
    // no video is ready then, the count stays up and each further tap tries again until one is,
    // and only then returns to 0.
    if (!m_Hud->isMovieAdButtonShown()) {
        ++_cntPcTapTotal;
        if (_cntPcTapTotal > kPcTapMovieAd && AdUtils::isMovieAdReady()) {
            m_Hud->setMovieAdButton();
            _cntPcTapTotal = 0;
        }
    }
    // This count is not reset when an ad is shown; the remainder test picks out taps 100, 200, 300
    // and so on.
    ++_pcTapCountInterstitial;
    if (_pcTapCountInterstitial % kPcTapAdInterval == 0) AdUtils::ShowFullScreenAd(2);

    typePcLine();
    Save()->AddMailNum(1);

    // Visitor logic, first matching branch.
    if (tutorial == TUTORIAL_PC) {
        // The 20th tap switches the running overlay to the loan lesson and moves the saved
        // tutorial on. The scripted visitors are then opened from update() when the overlay asks
        // for them.
        if (++m_TapCount >= kTutorialTaps) {
            m_TapCount = 0;
            setTutorialLayerType(TUTORIAL_LOAN);
            Save()->SetNextTutorial();
            PlaySE(SE_DOOR_OPEN);
        }
    } else if (tutorial == TUTORIAL_GANG_2) {
        if (++m_TapCount >= kTutorialTaps) {
            m_TapCount = 0;
            // The lesson's gang walks in at once, without a knock or delay. If it cannot be
            // created, the mode stays idle and the PC keeps working.
            m_Gang = Gang::create(m_Hud);
            if (m_Gang) {
                addChild(m_Gang, kZVisitor);
                m_Mode = MODE_GANG;
            }
            PlaySE(SE_DOOR_OPEN);
            removeTutorialLayer();
            removeMailSprite();
        }
    } else if (m_Hud->m_IsButtonEnable) {
        // With a target of 12 the twelfth tap brings the knock. Counter and target are renewed
        // before the checks below, so a tap that finds the ledger full still starts a new round.
        if (++m_TapCount >= m_TapTarget) {
            m_TapCount = 0;
            m_TapTarget = Utils()->getRandom(kMinTapTarget, kMaxTapTarget);
            if (m_Mode == MODE_IDLE && m_Hud->GetLoan() < kMaxLoans) announceVisitor();
        }
    }
}

void OfficeScene::showTapFeedback() {
    auto* label = Label::createWithTTF("カタッ", kFontTetsubin, 28);
    label->setTextColor(kBlack);
    label->enableOutline(kWhite, 2);
    // One random angle from -20 to 20 drives position, tilt and flight. For 10 degrees the text
    // starts at x 50 and heads for an offset of about (12, 69).
    const float a = Utils()->getRandom(0.0f, 40.0f) - 20.0f;
    label->setPosition(Vec2(a / 20.0f * 100.0f, Utils()->getRandom(0.0f, 30.0f) + m_PcMenu->getPositionY() + 100.0f));
    label->setRotation(a);
    label->setScale(1.0f);
    // Removal after 0.6 s cuts the one-second move short, so the text covers about 60 percent of
    // its path.
    label->runAction(Sequence::create(DelayTime::create(0.6f), RemoveSelf::create()));
    label->runAction(
        MoveBy::create(1.0f, Vec2(std::sin(DegreesToRadians(a)) * 70.0f, std::cos(DegreesToRadians(a)) * 70.0f)));
    addChild(label, kZHud);
}

// Picks a random debtor type that fits the current territory, adds its name and profile as one
// entry, then drops the oldest entries until the text fits the screen.
void OfficeScene::typePcLine() {
    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    const int area = m_Hud->GetCurrentArea();
    std::vector<int> eligible;
    for (int i = 0; i < DebtorData::kDebtorTypeCount; ++i) {
        const int a = debtors->personalData[i].area;
        // Must come before the match below: in territory 0 the previous territory is -1, and
        // entries with a negative area would otherwise be picked.
        if (a < 0) continue;
        if (a == area || a == area - 1 || a == DebtorData::kAreaEverywhere) eligible.push_back(i);
    }
    // The draw below needs at least one candidate, because its result is used directly as an
    // index.
    if (eligible.empty()) return;
    const auto& person = debtors->personalData[eligible[Utils()->getRandom(0, int(eligible.size()))]];
    m_PcLines.push_back(Utils()->EraseNewLineCharacter(person.name + " " + person.profile));

    auto showLines = [this] {
        std::string text;
        for (const std::string& line : m_PcLines) text += line + "\n";
        m_PcLabel->setString(text);
    };
    showLines();
    PlaySE(SE_KEYBOARD);
    // One entry can wrap over several rendered lines, so the label's own count decides, not the
    // number of entries. The text is set again after each removal to refresh that count; the empty
    // test protects the erase.
    while (m_PcLabel->getStringNumLines() >= kMaxPcLines && !m_PcLines.empty()) {
        m_PcLines.erase(m_PcLines.begin());
        showLines();
    }
}

// ---------------------------------------------------------------------------
// Visitors
// ---------------------------------------------------------------------------

void OfficeScene::runKnock(bool gang, float gap) {
    const int area = m_Hud->GetCurrentArea();
    const bool upper = area >= kUpperOfficeArea;
    const char* text = gang ? (upper ? "ドンドンッ！" : "ガンガンッ！") : "コンッ";
    const float doorX = upper ? kDoorMiddleX : kDoorLeftX;
    // Picks the sound while the door and the gang's wording follow kUpperOfficeArea. Both limits
    // are 4 now, so changing one alone would split picture and sound.
    const bool topOffices = area >= 4;
    const SE_ID sound = gang ? (topOffices ? SE_KNOCK_003 : SE_KNOCK_002) : (topOffices ? SE_KNOCK_001 : SE_KNOCK_000);

    auto* label = Label::createWithTTF(text, kFontTetsubin, 32);
    label->setTextColor(kBlack);
    label->enableOutline(kWhite, 2);
    // A parking position: the first knock moves the label to the door before it is meant to be
    // read.
    label->setPosition(Vec2(-400, 0));
    label->setRotation(Utils()->getRandom(0.0f, 40.0f) - 20.0f);
    addChild(label, kZHud);

    // The callbacks run later, up to the removal, so they share ownership of the label instead of
    // keeping a bare pointer.
    RefPtr<Label> held(label);
    // Each knock places the text anew within 25 points of the door, for example x -250 to -200 at
    // the left one, and restores full opacity after the earlier fade. The tilt adds up: 20 degrees
    // at the start can become at most 60 after two knocks.
    auto knock = [held, doorX, sound] {
        Common* r = Utils();
        held->stopAllActions();
        held->setPosition(Vec2(r->getRandom(doorX - 25.0f, doorX + 25.0f), r->getRandom(250.0f, 320.0f)));
        held->setRotation(held->getRotation() + r->getRandom(-20.0f, 20.0f));
        held->setOpacity(255);
        held->runAction(FadeOut::create(0.7f));
        PlaySE(sound);
    };
    // The label goes once the second knock has faded.
    runAction(Sequence::create(CallFunc::create(knock), DelayTime::create(gap), CallFunc::create(knock),
                               CallFunc::create([held] {
                                   held->runAction(Sequence::create(DelayTime::create(0.7f), RemoveSelf::create()));
                               })));
}

// Starts a normal visit. The kind is drawn once and captured, so the knock and the person who
// enters agree. The mode stays idle during the two seconds of waiting; m_VisitorOnTheWay marks
// that gap.
void OfficeScene::announceVisitor() {
    const bool gang = Utils()->getRandom(0, kGangChance) == 0;
    m_VisitorOnTheWay = true;
    runKnock(gang, kKnockGap);
    runAction(Sequence::create(DelayTime::create(kVisitorDelay), CallFunc::create([this, gang] {
                                   if (gang)
                                       openGang();
                                   else
                                       openLoanSelect();
                                   PlaySE(SE_DOOR_OPEN);
                                   removeMailSprite();
                               })));

    // PC and HUD button stay off until reenableAfterVisit, which both closing a visit and failing
    // to open one lead to. Without this, taps during the wait could announce a second visitor.
    setPcEnabled(false);
    m_Hud->m_IsButtonEnable = false;
    clearPcScreen();
    removeMailSprite();
    m_MailSprite = Sprite::create("mail_send.png");
    m_MailSprite->setPosition(Vec2(0, 30));
    m_MailSprite->setScale(0);
    m_MailSprite->setOpacity(0);
    // The mail picture grows from nothing while fading in, and stays until the visitor enters.
    m_MailSprite->runAction(
        Spawn::create(Ease::create(EaseKind::Out, ScaleTo::create(0.3f, 1.0f), 3.0f), FadeIn::create(0.3f)));
    addChild(m_MailSprite, kZHud);
}

void OfficeScene::announceBurstVisitor() {
    m_Hud->m_IsButtonEnable = false;
    m_VisitorOnTheWay = true;
    runAction(Sequence::create(DelayTime::create(kVisitorDelay), CallFunc::create([this] {
                                   openLoanSelect();
                                   PlaySE(SE_DOOR_OPEN);
                               })));
    runKnock(false, kBurstKnockGap);
    setPcEnabled(false);

    // The visitor is counted when he knocks, not when he leaves. Of five owed, four remain after
    // the first knock, and the fifth knock ends the burst.
    --_continueCnt;
    // With 49 loans out, the visitor just announced can bring the total to 50, the maximum, so the
    // remaining ones are dropped.
    if (_continueCnt <= 0 || m_Hud->GetLoan() > kBurstLoanLimit) {
        _continueCnt = 0;
        _continue = false;
        m_Hud->m_IsButtonEnable = true;
        AdUtils::ShowHeaderAd(0);
    }
    // Keeps update() from announcing the next burst visitor on every idle frame of the wait. It is
    // cleared when this visit has been settled or could not be opened.
    m_BurstPending = true;
}

void OfficeScene::openLoanSelect() {
    m_VisitorOnTheWay = false;
    m_LoanSelect = LoanSelect::create(m_Hud);
    // Without a screen nothing would ever report closed, so the visit is ended here; otherwise the
    // PC would stay disabled and a burst would hang.
    if (!m_LoanSelect) {
        m_BurstPending = false;
        reenableAfterVisit();
        return;
    }
    addChild(m_LoanSelect, kZVisitor);
    // From the next frame on, update() polls the screen's closed flag in this mode.
    m_Mode = MODE_CUSTOMER;
}

void OfficeScene::openGang() {
    m_VisitorOnTheWay = false;
    m_Gang = Gang::create(m_Hud);
    if (!m_Gang) {
        reenableAfterVisit();
        return;
    }
    addChild(m_Gang, kZVisitor);
    m_Mode = MODE_GANG;
}

void OfficeScene::setPcEnabled(bool on) {
    if (m_PcButton) m_PcButton->setEnabled(on);
}

void OfficeScene::clearPcScreen() {
    m_PcLines.clear();
    m_PcLabel->setString("");
}

// Can be called at any time: the pointer is cleared on removal, so a second call does nothing.
void OfficeScene::removeMailSprite() {
    if (!m_MailSprite) return;
    m_MailSprite->removeFromParent();
    m_MailSprite = nullptr;
}

void OfficeScene::reenableAfterVisit() {
    m_Mode = MODE_IDLE;
    setPcEnabled(true);
    m_Hud->m_IsButtonEnable = true;
    AdUtils::ShowHeaderAd(0);
}

// Called from update() once the offer is closed. It reads the results while the screen still
// exists, books a granted loan, and frees the PC whether or not a loan was made.
void OfficeScene::finishLoanSelect() {
    if (m_TutorialVisitor) {
        // The lesson's visitor: the overlay applies the outcome and sends the next.
        m_TutorialVisitor = false;
        // The results go to the overlay and nothing is booked here. The early return also leaves
        // the PC and the HUD flags as the lesson has set them.
        if (m_TutorialLayer) m_TutorialLayer->VisitorClosed(m_LoanSelect->requestMoney, m_LoanSelect->customerType);
        m_LoanSelect->removeFromParent();
        m_LoanSelect = nullptr;
        m_Mode = MODE_IDLE;
        return;
    }
    const long long amount = m_LoanSelect->requestMoney;
    const int type = m_LoanSelect->customerType;
    DebtorData* debtors = Singleton<DebtorData>::GetInstance();
    // A loan needs a positive amount, a valid debtor type, enough money and a free ledger slot. If
    // one is missing, nothing is booked and the visit simply ends.
    if (amount > 0 && type >= 0 && m_Hud->GetFunds() >= amount &&
        debtors->GetBorrowdCount() < DebtorData::kBorrowdSlotCount) {
        // The loan is one commit: statistics, totals, the ledger slot, the count and the money.
        bf::Store::Transaction action;
        DebtorData::DEBTOR_PERSONAL_DATA& d = debtors->personalData[type];
        d.appearCount = std::min(d.appearCount + 1, DebtorData::kStatisticCap);
        // The sum is formed in 64 bits and capped before it is narrowed, so a large total cannot
        // overflow int.
        d.totalLoan = int(std::min<long long>((long long)d.totalLoan + amount, DebtorData::kStatisticCap));
        debtors->UpdateDebtorPersonalData(type);
        Save()->AddTotalLoanMoney(amount);
        Save()->AddTotalLoanNum(1);
        DebtorData::BORROWD_PERSON_DATA slot;
        slot.time = clock::now();
        slot.money = int(amount);
        slot.type = type;
        debtors->AddBorrowdData(slot);
        // The count is read back after the slot was added, so the HUD shows the ledger's own
        // figure.
        m_Hud->MakeLoanLabel(debtors->GetBorrowdCount());
        // The running money animation is ended before the balance is read and replaced. With
        // 500000 in hand, a loan of 30000 leaves 470000.
        m_Hud->FinishReturnMoneyAnime();
        m_Hud->MakeMoneyLabel(m_Hud->GetFunds() - amount);
    }
    m_LoanSelect->removeFromParent();
    m_LoanSelect = nullptr;
    m_BurstPending = false;
    reenableAfterVisit();
}

// The tribute must be read before the gang screen is removed. In the second gang lesson, whose
// overlay was taken away when the gang entered, a new overlay is opened to go on with the lesson.
void OfficeScene::finishGang() {
    m_Hud->FinishReturnMoneyAnime();
    m_Hud->MakeMoneyLabel(m_Hud->GetFunds() - m_Gang->tribute);
    m_Gang->removeFromParent();
    m_Gang = nullptr;
    reenableAfterVisit();
    if (Save()->GetTutorialType() == TUTORIAL_GANG_2) {
        removeTutorialLayer();
        openTutorialLayer(TUTORIAL_GANG_2);
    }
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------

void OfficeScene::update(float) {
    // The HUD's flags: the town button and the visitors of an advertising post.
    if (m_Hud->TakeTownRequest())
        Director::shared().pushScene(TransitionFlipX::create(UILayer::kFlipSeconds, TownScene::createScene()));
    if (m_Hud->TakeCustomerListRequest()) CustomerListLayer::create(m_Hud);
    if (const int visitors = UILayer::TakeAdvertisedVisitors()) {
        // Added rather than assigned: two visitors left over from a stopped burst and five new
        // ones make seven.
        _continueCnt += visitors;
        _continue = true;
    }
    // The office holds its own reference, so it can still ask the list for its parent after the
    // HUD has let it go. A missing parent means the list was closed.
    if (m_Hud->TakeTerritoryListRequest()) m_MapList = bf::RefPtr<MapListLayer>(MapListLayer::create(m_Hud, m_Hud));
    if (m_MapList && !m_MapList->getParent()) m_MapList.reset();
    // Runs before the switch: a scripted visitor opened here changes the mode, so the idle checks
    // are skipped in the same frame.
    openTutorialVisitor();
    switch (m_Mode) {
        case MODE_IDLE:
            // The open territory list holds the office's own events back.
            if (m_MapList) break;
            // A report that has started takes the mode, so no other idle event may start in this
            // frame.
            if (CheckBackgroundGang()) break;
            if (m_BurstPending)
                CheckMoneyEvent();
            else if (_continue && _continueCnt > 0)
                announceBurstVisitor();
            else
                CheckMoneyEvent();
            break;
        case MODE_CUSTOMER:
            // The screen is removed here, from the office's own update, and not from inside one of
            // its callbacks.
            if (m_LoanSelect && m_LoanSelect->closed) finishLoanSelect();
            break;
        case MODE_GANG:
            if (m_Gang && m_Gang->closed) finishGang();
            break;
        case MODE_ABSENCE:
            updateAbsenceReport();
            break;
        case MODE_SECRETARY:
            UpdateSecretaryEvent();
            break;
        case MODE_REVIEW:
            if (m_ReviewPopup) {
                if (isReviewPopupClosed()) {
                    removeReviewPopup();
                    AdUtils::ShowHeaderAd(0);
                    m_Mode = MODE_IDLE;
                    Save()->setReviewFinished(true);
                }
            } else if (m_EnterFinished) {
                // No pop-up could be shown: carry on with the office.
                m_Mode = MODE_IDLE;
            }
            break;
        default:
            break;
    }

    // The saved state is read after the overlay has finished, so the header ad returns only when
    // the whole tutorial is done, not after a single lesson.
    if (m_TutorialLayer && isTutorialLayerFinished()) {
        removeTutorialLayer();
        if (Save()->GetTutorialType() == TUTORIAL_FINISHED) AdUtils::ShowHeaderAd(0);
    }
}

void OfficeScene::onEnterTransitionDidFinish() {
    CustomLayer::onEnterTransitionDidFinish();
    // Lets update() tell a review that has not been tried yet from one that could not be shown; in
    // the second case it returns to idle.
    m_EnterFinished = true;
    const int tutorial = Save()->GetTutorialType();
    if (tutorial == TUTORIAL_GANG_1) openTutorialLayer(TUTORIAL_GANG_1);
    if (m_Mode == MODE_IDLE && Save()->getReviewPopupMake()) m_Mode = MODE_REVIEW;
    if (m_Mode == MODE_REVIEW && tutorial == TUTORIAL_FINISHED) {
        if (openReviewPopup()) {
            AdUtils::HideHeaderAd();
            // Cleared only after the pop-up has opened, so a failed attempt leaves the request for
            // a later entry.
            Save()->setReviewPopupMake(false);
        }
    }
    if (m_Mode == MODE_IDLE && tutorial == TUTORIAL_FINISHED) AdUtils::ShowHeaderAd(0);
}

void OfficeScene::onExitTransitionDidStart() {
    CustomLayer::onExitTransitionDidStart();
    removeTutorialLayer();
    AdUtils::HideHeaderAd();
}

void OfficeScene::onKeyReleased(KeyCode key, Event*) {
    // During visits, reports and the review the key is ignored, so the quit question cannot appear
    // over them.
    if (key != KeyCode::Back || m_Mode != MODE_IDLE) return;
    ShareUtils::CheckFinishApplication("ブラスファーン", "ゲームを終了しますか？");
}

// ---------------------------------------------------------------------------
// The tutorial overlay
// ---------------------------------------------------------------------------

void OfficeScene::openTutorialLayer(int type) {
    // Any old overlay goes first, so at most one exists and m_TutorialLayer always refers to it.
    removeTutorialLayer();
    m_TutorialLayer = TutorialLayer::create(TUTORIAL_TYPE(type), m_Hud);
    if (m_TutorialLayer) addChild(m_TutorialLayer, kZOverlay);
}

void OfficeScene::setTutorialLayerType(int type) {
    if (m_TutorialLayer) m_TutorialLayer->SetType(TUTORIAL_TYPE(type));
}

void OfficeScene::openTutorialVisitor() {
    // The request is taken only when the office is idle; while a visitor is still open it is left
    // with the overlay.
    if (!m_TutorialLayer || m_Mode != MODE_IDLE) return;
    const int type = m_TutorialLayer->TakeVisitorRequest();
    if (type < 0) return;
    m_LoanSelect = LoanSelect::create(m_Hud, type);
    if (!m_LoanSelect) {
        // Reported as closed with an amount of 0, so the overlay still gets an answer to its
        // request.
        m_TutorialLayer->VisitorClosed(0, type);
        return;
    }
    addChild(m_LoanSelect, kZVisitor);
    m_TutorialVisitor = true;
    m_Mode = MODE_CUSTOMER;
}

void OfficeScene::removeTutorialLayer() {
    if (!m_TutorialLayer) return;
    m_TutorialLayer->removeFromParent();
    m_TutorialLayer = nullptr;
}

bool OfficeScene::isTutorialLayerFinished() const {
    return m_TutorialLayer && m_TutorialLayer->phase == TutorialLayer::PHASE_FINISHED;
}

// ---------------------------------------------------------------------------
// The review pop-up
// ---------------------------------------------------------------------------

// Adds the review pop-up at z 10.
bool OfficeScene::openReviewPopup() {
    // An already open pop-up counts as success and is not added twice.
    if (m_ReviewPopup) return true;
    m_ReviewPopup = Popup_Review::create();
    if (!m_ReviewPopup) return false;
    addChild(m_ReviewPopup, kZOverlay);
    return true;
}

// No pop-up counts as closed, so a caller cannot wait for one that does not exist.
bool OfficeScene::isReviewPopupClosed() const { return !m_ReviewPopup || m_ReviewPopup->finished; }

void OfficeScene::removeReviewPopup() {
    if (!m_ReviewPopup) return;
    m_ReviewPopup->removeFromParent();
    m_ReviewPopup = nullptr;
}
