// NativeEntryPoints.cpp - the activity's answers. Each empties its slot before
// running the stored function, so a function that asks again (a new post, a
// new video) gets its own slot back intact.
#include "platform/NativeEntryPoints.h"

#include "engine/scene/director.h"
#include "platform/AdUtils.h"
#include "platform/DesktopActivity.h"
#include "platform/ShareUtils.h"

namespace {

// Takes the function out of a slot, leaving the slot empty.
template <class Fn>
Fn TakeSlot(Fn& slot) {
    Fn fn = slot;
    slot = nullptr;
    return fn;
}

// Runs one post result: the matching slot, after forgetting a pending LINE post.
void ReturnPost(ShareUtils::ServiceCallback& slot, int service) {
    ShareUtils::ServiceCallback fn = TakeSlot(slot);
    ShareUtils::ResetShare();
    if (fn) fn(service);
}

}  // namespace

void MovieAdFinishJni(bool watched) {
    DesktopActivity::shared().record("MovieAdFinishJni", {watched});
    void (*fn)(bool) = TakeSlot(AdUtils::_movieAdFinishCallback);
    if (fn) fn(watched);
}

void returnSelectServiceTypeJni(int service) {
    DesktopActivity::shared().record("returnSelectServiceTypeJni", {static_cast<long long>(service)});
    ShareUtils::ServiceCallback fn = TakeSlot(ShareUtils::ms_selectServiceTypeCallback);
    if (fn) fn(service);
}

void returnSuccessPostJni(int service) {
    DesktopActivity::shared().record("returnSuccessPostJni", {static_cast<long long>(service)});
    ReturnPost(ShareUtils::ms_successPostCallback, service);
}

void returnFailPostJni(int service) {
    DesktopActivity::shared().record("returnFailPostJni", {static_cast<long long>(service)});
    ReturnPost(ShareUtils::ms_failPostCallback, service);
}

void returnCancelPostJni(int service) {
    DesktopActivity::shared().record("returnCancelPostJni", {static_cast<long long>(service)});
    ReturnPost(ShareUtils::ms_cancelPostCallback, service);
}

void returnAlertJni(int answer) {
    DesktopActivity::shared().record("returnAlertJni", {static_cast<long long>(answer)});
    if (ShareUtils::ms_alertCallback) ShareUtils::ms_alertCallback(answer);
}

void returnCheckFinishJni() {
    DesktopActivity::shared().record("returnCheckFinishJni", {});
    bf::Director::shared().end();
}
