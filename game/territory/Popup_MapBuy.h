// Popup_MapBuy.h - the confirmation shown before money is spent on a territory.
//
// One pop-up serves three offers, chosen from its index and the territory's
// level: buying the next territory (level 0), raising an owned territory's
// investment level (level 1 or more), and buying the ending (index 6). It
// only records the answer in the base's `accepted` flag; the territory list
// carries out a purchase and the territory panel an investment once the
// pop-up has finished closing. It also holds the price table.
#pragma once

#include <string>

#include "state/MapData.h"
#include "ui/Popup.h"

class Popup_MapBuy : public Popup {
public:
    // Index of the ending in the price table and in the list's panels.
    static constexpr int kEndingIndex = kMapAreaCount;
    // Price of territories 0 … 5 and of the ending (index 6), in yen.
    static constexpr int kPrice[kMapAreaCount + 1] = {500000,   1500000,   5000000,   15000000,
                                                      50000000, 100000000, 1000000000};

    // The offer for territory `index` (0 … 5) at its stored level, or the ending (6).
    static Popup_MapBuy* create(int index);
    ~Popup_MapBuy() override;
    const char* typeName() const override { return "Popup_MapBuy"; }

    // The pop-up built last, while it is alive.
    static Popup_MapBuy* _mine;

    // The confirm button: checkBuyMapCallback(1) and the button sound.
    void positivePushCalback(bf::Ref* sender);
    // The cancel button: closes with `accepted` false.
    void negativePushCallback(bf::Ref* sender) override;
    // Closes the latest pop-up as confirmed when answer >= 1.
    static void checkBuyMapCallback(int answer);

    int GetIndex() const { return m_Index; }
    // The confirm button's caption.
    const std::string& GetConfirmText() const { return m_ConfirmText; }

protected:
    Popup_MapBuy() = default;
    bool initWithIndex(int index);

private:
    void addPurchaseView(bool ending);
    void addInvestmentView(int level);
    void addButtons();

    int m_Index = 0;
    bool m_Answered = false;
    std::string m_ConfirmText;
};
