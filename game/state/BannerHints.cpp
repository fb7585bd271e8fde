// BannerHints.cpp - the table of banner hints: the daily return, the risk of
// a threat, the customer book, fast-forwarding the story and the other
// habits of a good lender, in the order the strip shows them.
#include "state/BannerHints.h"

const char* const kBannerHints[kBannerHintCount] = {
    "シマのリターンは毎日17時に回収できます。シマ一覧から忘れずに受け取りましょう！",
    "脅すほど返済額は上がりますが、失敗すれば客は逃げて貸した金も戻りません。引き際が肝心です。",
    "顧客名簿を開けば、客ごとの貸付と回収の記録が確かめられます。",
    "ストーリーは画面を長押しすると早送りできます。",
    "頭の上の時計がいっぱいになった客をタップすると、貸した額の1.7倍を回収できます。",
    "パソコンをタップして宣伝メールを送り続けると、お金に困った客が訪ねてきます。",
    "SNSで宣伝すると、お客様がまとめてやってきます。宣伝は1時間に1回できます。",
    "シマを買うと新しい客が訪れるようになり、物語も先へ進みます。",
};
