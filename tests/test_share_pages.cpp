// The desktop's share: choosing a service opens that network's web share
// page in the browser with the post's text and the maker's page, escaped for
// the address; the browser reports nothing, so the post is paid when the
// player comes back to the window (or the app comes back to the foreground),
// once, and only while its pop-up is live. Headless, or without a browser,
// the stand-in's post dialog answers as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/backend.h"
#include "engine/platform/backend_internal.h"
#include "engine/platform/web_page.h"
#include "office/Popup_ClearShare.h"
#include "office_fixture.h"
#include "platform/PlatformSettings.h"
#include "platform/SharePages.h"
#include "platform/ShareUtils.h"

namespace {

// The query value `name` of `url`, percent-decoded; "?" when missing.
std::string QueryValue(const std::string& url, const std::string& name) {
    const size_t q = url.find('?');
    if (q == std::string::npos) return "?";
    size_t at = q + 1;
    while (at <= url.size()) {
        size_t end = url.find('&', at);
        if (end == std::string::npos) end = url.size();
        const std::string pair = url.substr(at, end - at);
        if (pair.rfind(name + "=", 0) == 0) {
            std::string out;
            const std::string v = pair.substr(name.size() + 1);
            for (size_t i = 0; i < v.size(); ++i) {
                if (v[i] == '%' && i + 2 < v.size()) {
                    out += char(std::stoi(v.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    out += v[i];
                }
            }
            return out;
        }
        at = end + 1;
    }
    return "?";
}

// Only the unreserved characters and the escapes: nothing a browser or a
// shell could read as more than one address.
bool OnlyAddressCharacters(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == ' ' || c == '#') return false;
    return true;
}

// Stands in for the browser: records the pages it is asked to open.
class RecordingBrowser : public bf::Backend {
public:
    bool open(const bf::BackendConfig&, std::string*) override { return true; }
    void close() override {}
    bool hasGL() const override { return false; }
    bool pollEvent(bf::BackendEvent*) override { return false; }
    void present() override {}
    void drawableSize(int* w, int* h) const override { *w = *h = 0; }
    void setFullscreen(bool) override {}
    bool isFullscreen() const override { return false; }
    void windowPlacement(int* x, int* y, int* w, int* h) const override { *x = *y = *w = *h = 0; }
    double monotonicSeconds() const override { return 0; }
    int64_t wallClockSeconds() const override { return 0; }
    std::string defaultDataDir(const std::string&) const override { return ""; }
    bool openUrl(const std::string& url) override {
        pages.push_back(url);
        return opens;
    }
    bf::AudioDevice& audio() override { return *audio_; }

    std::vector<std::string> pages;
    bool opens = true;  // false: as if no browser could be started

private:
    std::unique_ptr<bf::Backend> null_ = bf::CreateNullBackend();
    bf::AudioDevice* audio_ = &null_->audio();
};

}  // namespace

TEST(SharePages, EachServiceGetsItsPageWithTheTextAndTheLinkEscaped) {
    const std::string link = "https://www.example.com/brassfern/?a=1&b=2";
    const std::string encodedLink = "https%3A%2F%2Fwww.example.com%2Fbrassfern%2F%3Fa%3D1%26b%3D2";
    struct Text {
        const char* text;
        const char* encoded;
    } texts[] = {
        {"plain", "plain"},
        {"", ""},
        {"a b&c=d#e+f%g", "a%20b%26c%3Dd%23e%2Bf%25g"},
        {"line one\nline two", "line%20one%0Aline%20two"},
        {"safe-._~", "safe-._~"},
        {"池袋〜brassfern〜「！」¥", "%E6%B1%A0%E8%A2%8B%E3%80%9Cbrassfern%E3%80%9C%E3%80%8C%EF%BC%81%E3%80%8D%C2%A5"},
        {"#brassfern 100%", "%23brassfern%20100%25"},
    };
    struct Service {
        int code;
        const char* page;      // the address up to the query
        const char* textName;  // the query value carrying the text
        const char* linkName;  // the one carrying the link
    } services[] = {
        {ShareUtils::kServiceTwitter, "https://twitter.com/intent/tweet", "text", "url"},
        {ShareUtils::kServiceFacebook, "https://www.facebook.com/sharer/sharer.php", "quote", "u"},
        {ShareUtils::kServiceLine, "https://social-plugins.line.me/lineit/share", "text", "url"},
    };
    for (const Service& s : services) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::to_string(s.code) + " " + t.text);
            const std::string url = SharePageUrl(s.code, t.text, link);
            EXPECT_EQ(url.rfind(std::string(s.page) + "?", 0), 0u) << url;
            EXPECT_NE(url.find(std::string(s.textName) + "=" + t.encoded), std::string::npos) << url;
            EXPECT_NE(url.find(std::string(s.linkName) + "=" + encodedLink), std::string::npos) << url;
            EXPECT_EQ(QueryValue(url, s.textName), t.text);
            EXPECT_EQ(QueryValue(url, s.linkName), link);
            // The query itself holds only its own '?', '&' and '=' signs.
            EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 1) << url;
            EXPECT_TRUE(OnlyAddressCharacters(url)) << url;
            EXPECT_TRUE(bf::IsSafeWebAddress(url)) << url;
        }
    }
    EXPECT_EQ(SharePageUrl(3, "text", link), "");
    EXPECT_EQ(SharePageUrl(0, "text", link), "");
}

class DesktopShareTest : public OfficeTest {
protected:
    void TearDown() override {
        bf::SetWebPageBackend(nullptr);
        OfficeTest::TearDown();
    }
    // As on a desktop: the activity opens pages, through our browser.
    void useBrowser() {
        DesktopActivity::shared().setHeadless(false);
        bf::SetWebPageBackend(&browser_);
    }
    Popup_ClearShare* openShare(int index) {
        auto* popup = Popup_ClearShare::create(index, hud());
        office()->addChild(popup, 10);
        wait(0.6f);
        return popup;
    }
    void share(const std::string& service) {
        run("tap 0 -130");
        run("choose " + service);
    }
    bool postDialogOpen() { return DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::Post); }
    // The text of the last post the game asked for.
    std::string lastPostText() {
        for (auto it = DesktopActivity::shared().calls().rbegin(); it != DesktopActivity::shared().calls().rend(); ++it)
            if (it->name == "PostWithDialog") return std::get<std::string>(it->args[1]);
        return "";
    }

    RecordingBrowser browser_;
};

TEST_F(DesktopShareTest, ChosenServiceOpensItsPageAndComingBackToTheWindowPaysOnce) {
    struct Case {
        const char* service;
        const char* page;
        const char* textName;
    } cases[] = {
        {"twitter", "https://twitter.com/intent/tweet?", "text"},
        {"facebook", "https://www.facebook.com/sharer/sharer.php?", "quote"},
        {"line", "https://social-plugins.line.me/lineit/share?", "text"},
    };
    enterOffice();
    useBrowser();
    long long expected = money();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        browser_.pages.clear();
        Popup_ClearShare* popup = openShare(1);
        share(c.service);
        ASSERT_EQ(browser_.pages.size(), 1u);
        const std::string& url = browser_.pages[0];
        EXPECT_EQ(url.rfind(c.page, 0), 0u) << url;
        EXPECT_EQ(QueryValue(url, c.textName), lastPostText());
        EXPECT_NE(lastPostText().find("池袋までシマを拡大完了！"), std::string::npos);
        EXPECT_NE(url.find(bf::PercentEncode(PlatformSettings::kMakerWebPageUrl)), std::string::npos) << url;
        EXPECT_TRUE(bf::IsSafeWebAddress(url)) << url;
        // The browser says nothing: no dialog of our own, nothing paid yet.
        EXPECT_FALSE(postDialogOpen());
        wait(1.0f);
        EXPECT_EQ(money(), expected);
        EXPECT_FALSE(popup->isClosing());

        session().focusGained();
        EXPECT_TRUE(showsText("軍資金￥500,000を獲得しました!"));
        run("answer ok");
        wait(1.5f);
        expected += 500000;
        EXPECT_EQ(money(), expected);
        EXPECT_EQ(storedPair("KEY_MONEY_ABOVE", "KEY_MONEY_BELOW"), expected);
        EXPECT_TRUE(popup->finished);
        // Coming back again, or from the background, pays nothing more.
        session().focusGained();
        run("background");
        run("foreground");
        wait(1.5f);
        EXPECT_EQ(money(), expected);
        EXPECT_FALSE(showsText("軍資金￥500,000を獲得しました!"));
        popup->removeFromParent();  // as the office does
        frames(2);
    }
}

TEST_F(DesktopShareTest, ThePageIsPaidOnceWhicheverReturnComesFirstAndNotAfterThePopupIsGone) {
    enterOffice();
    useBrowser();
    // Minimised and restored: the foreground pays, the focus that follows does not.
    Popup_ClearShare* first = openShare(2);
    share("twitter");
    run("background");
    run("foreground");
    session().focusGained();
    run("answer ok");
    wait(1.5f);
    EXPECT_EQ(money(), 2500000);
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::Alert));
    first->removeFromParent();
    frames(2);

    // The pop-up is gone before the player comes back: nothing is paid.
    Popup_ClearShare* second = openShare(3);
    share("facebook");
    second->removeFromParent();
    frames(2);
    session().focusGained();
    wait(1.5f);
    EXPECT_EQ(money(), 2500000);
    EXPECT_FALSE(DesktopActivity::shared().isDialogOpen(DesktopActivity::DialogKind::Alert));
}

TEST_F(DesktopShareTest, FocusPaysNothingWithoutASharePageAndNoBrowserFallsBackToThePostDialog) {
    enterOffice();
    // Headless: the LINE post dialog, paid on the foreground only.
    Popup_ClearShare* popup = openShare(1);
    share("line");
    ASSERT_TRUE(postDialogOpen());
    run("post success");
    session().focusGained();
    wait(1.0f);
    EXPECT_EQ(money(), 1000000);
    EXPECT_TRUE(browser_.pages.empty());
    run("background");
    run("foreground");
    run("answer ok");
    wait(1.5f);
    EXPECT_EQ(money(), 1500000);
    popup->removeFromParent();
    frames(2);

    // A desktop whose browser cannot be started: the post dialog answers.
    useBrowser();
    browser_.opens = false;
    popup = openShare(1);
    share("twitter");
    EXPECT_EQ(browser_.pages.size(), 1u);
    ASSERT_TRUE(postDialogOpen());
    session().focusGained();
    wait(0.5f);
    EXPECT_EQ(money(), 1500000);
    run("post success");
    run("answer ok");
    wait(1.5f);
    EXPECT_EQ(money(), 2000000);
}

// Every poster's text fits in an address the backends open, and arrives whole.
TEST_F(DesktopShareTest, TheSettingsRecordShareOpensAPageThatCarriesItsWholeText) {
    preparePlayer(1000000, kTutorialFinishedState, [](bf::Store& s) {
        // The most a save can hold (the total is capped at 9,999,999,999;
        // a launch sets anything above back).
        s.setInt("KEY_TOTAL_RETURN_MONEY_ABOVE", 99999);
        s.setInt("KEY_TOTAL_RETURN_MONEY_BELOW", 99999);
    });
    launch(false);
    passSplash();
    showOffice();
    useBrowser();
    run("tap 170 " + std::to_string(-406 + hud()->GetBottomLayer()->getPositionY()));
    wait(0.5f);
    for (const char* service : {"twitter", "facebook", "line"}) {
        SCOPED_TRACE(service);
        browser_.pages.clear();
        run("tap-text 友達に教える");
        run(std::string("choose ") + service);
        ASSERT_EQ(browser_.pages.size(), 1u);
        const std::string& url = browser_.pages[0];
        EXPECT_NE(lastPostText().find("今までに回収した額は¥9,999,999,999"), std::string::npos) << lastPostText();
        EXPECT_EQ(QueryValue(url, std::string(service) == "facebook" ? "quote" : "text"), lastPostText());
        EXPECT_TRUE(bf::IsSafeWebAddress(url)) << url;
    }
    for (int index = Popup_ClearShare::kFirstIndex; index <= Popup_ClearShare::kLastIndex; ++index)
        for (int code : {ShareUtils::kServiceTwitter, ShareUtils::kServiceFacebook, ShareUtils::kServiceLine})
            EXPECT_TRUE(bf::IsSafeWebAddress(
                SharePageUrl(code, Popup_ClearShare::PostTextFor(index), PlatformSettings::kMakerWebPageUrl)));
}
