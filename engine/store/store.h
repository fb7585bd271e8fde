// store.h - the persistent key-value store the game saves into.
//
// Every saved value (money, counters, flags, timestamps, settings) is one
// entry: a bool, int, float or string under a free-form key. A write is
// visible to reads at once and becomes durable at flush(); a process killed
// before a flush loses only the writes since the last flush, never the store.
// A store file that cannot be read is set aside under another name and the
// game goes on with a fresh store instead of crashing.
//
// The file is an SQLite database in WAL mode. The in-memory map is the truth
// for reads; writes go into an open transaction that flush() commits.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bf {

class Store {
public:
    struct Entry {
        std::string key;
        enum Kind { Bool, Int, Float, String } kind;
        std::string text;  // the value as text: "true"/"false", decimal, shortest float, or the string
    };

    // The game's one store, kept for the whole process (never destroyed, so
    // it can still be written from other singletons' destructors).
    static Store& shared();

    Store();
    // Flushes and closes.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating it and its folder if needed) the store file at `path`
    // and loads it. A damaged file is logged, renamed to path + ".corrupt-<epoch>"
    // and replaced by a fresh store. Returns false only when not even a fresh
    // file can be made; the store then keeps working in memory only.
    bool open(const std::string& path);
    // Closes WITHOUT flushing: writes since the last flush are lost, as if the
    // process had been killed. Reads afterwards give the defaults.
    void close();
    // True while a store file backs the values (false when closed or in memory only).
    bool isOpen() const;
    // The path given to the last open(), "" before.
    const std::string& path() const { return path_; }

    // Reads; `def` when the key is absent. A value stored as another kind is
    // converted: numbers to bool as != 0, bool to 1/0, float to int by
    // truncation, strings parsed ("true"/"false" or a number), anything to text.
    bool getBool(const std::string& key, bool def = false) const;
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;

    // Writes, visible at once, durable at the next flush(). A non-finite float
    // is refused with a warning.
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool has(const std::string& key) const;
    void erase(const std::string& key);

    // Makes every write so far durable (commits the open transaction).
    void flush();
    // Called after every flush that committed writes (the browser copies the
    // save folder to IndexedDB then). Empty to stop.
    void setFlushListener(std::function<void()> listener) { flushListener_ = std::move(listener); }

    // All entries sorted by key (for the automation state dump).
    std::vector<Entry> entries() const;

private:
    std::function<void()> flushListener_;
    struct Value {
        Entry::Kind kind = Entry::Int;
        int number = 0;    // Bool (0/1) and Int
        float real = 0.f;  // Float
        std::string text;  // String
        bool operator==(const Value& other) const;
    };
    struct Database;  // the SQLite connection and its prepared statements

    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult openFile(const std::string& path, std::string* why);
    void closeFile();
    void write(const std::string& key, Value value);
    bool writeRow(const std::string& key);
    bool beginIfNeeded();
    void noteWriteError(const char* what);
    const Value* find(const std::string& key) const;

    std::string path_;
    std::map<std::string, Value> values_;
    std::set<std::string> pending_;  // keys changed since the last successful commit
    std::unique_ptr<Database> db_;
    bool everOpened_ = false;
    bool warnedNotOpen_ = false;
    int writeErrorsLogged_ = 0;
};

}  // namespace bf
