// DebtorTexts.h - the spoken lines and album descriptions of the 29 customer
// types, indexed by customer type (0 … 28). DebtorData copies them into its
// roster records; the loan offer, the collection dialog and the profile page
// show them.
//
// Rules every entry keeps (checked by tests/test_texts.cpp):
//  - each field is one paragraph of UTF-8 text without line breaks;
//  - each request line holds "￥%s" exactly once and no other '%', because the
//    loan offer formats it with the comma-separated amount;
//  - every character before the "￥" of a request line is a 3-byte UTF-8
//    character, because the loan offer finds the letter index of the amount
//    as (byte offset of "￥") / 3 to colour it.
#pragma once

// Number of customer types that have texts.
constexpr int kDebtorTextCount = 29;

// Number of request lines per customer type; the loan offer picks one at random.
constexpr int kDebtorRequestTextCount = 3;

// The texts of one customer type.
struct DEBTOR_TEXTS {
    const char* profile;                               // album description
    const char* requestText[kDebtorRequestTextCount];  // loan requests, each with one "￥%s"
    const char* thanksText;                            // the loan was granted
    const char* refusedText;                           // the loan was refused
    const char* excuseText;                            // refuses to repay when due
    const char* threatenedText;                        // gives in to a threat
};

extern const DEBTOR_TEXTS kDebtorTexts[kDebtorTextCount];
