// Singleton.h - the template that gives each game model (save data, roster,
// territories, utilities, sound) exactly one instance, created on first use.
//
// The instance normally lives until the process ends; it is deleted at exit
// so that models that save on destruction (the sound volumes) get to do so.
// DestroyInstance() deletes it earlier: the app calls it when it relaunches
// the game inside the same process, and tests call it to start from scratch.
#pragma once

#include <cstdlib>

template <class T>
class Singleton {
public:
    // The one instance, created on the first call.
    static T* GetInstance() {
        if (!instance_) {
            instance_ = new T();
            registerExitHook();
        }
        return instance_;
    }

    // Deletes the instance (if any); the next GetInstance() builds a new one.
    static void DestroyInstance() {
        T* doomed = instance_;
        instance_ = nullptr;
        delete doomed;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    // Deletes the instance at process exit (registered once per model type).
    static void registerExitHook() {
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(&Singleton<T>::DestroyInstance);
        }
    }

    static inline T* instance_ = nullptr;
};
