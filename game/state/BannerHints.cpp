// BannerHints.cpp - the table of banner hints: the daily return, the risk of
// a threat, the customer book, fast-forwarding the story and the other
// habits of a good lender, in the order the strip shows them. Each hint is
// broken into its two lines by hand, where it reads best.
#include "state/BannerHints.h"

const char* const kBannerHints[kBannerHintCount] = {
    "シマのリターンは毎日17時に回収できます。\nシマ一覧から忘れずに受け取りましょう！",
    "脅すほど返済額は上がりますが、失敗すると\n客は逃げて貸したお金も戻りません。",
    "顧客名簿を開けば、客ごとの貸付と\n回収の記録を確かめられます。",
    "ストーリーは画面を長押しすると\n早送りできます。",
    "時計がいっぱいになった客をタップすると\n貸した額の1.7倍を回収できます。",
    "パソコンをタップして宣伝メールを送ると\nお金に困った客が訪ねてきます。",
    "SNSで宣伝すると、お客様がまとめて\nやってきます。宣伝は1時間に1回です。",
    "シマを買うと新しい客が訪れるようになり、\n物語も先へ進みます。",
};
