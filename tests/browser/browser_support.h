// What the browser tests share: a file database on a real SQLite file (the
// "sqlite" engine plug-in, as the runtime opens it) whose "_things" rows a
// test adds, made the browsers' file database; a browser model with a
// client that waits for its "results"; and readers of result entries.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tessel/runtime/database.h"

namespace tessel::test {

// A "_things" row: column name -> text. _status is '' unless given.
using ThingRow = std::map<std::string, std::string>;

class FileDatabase {
public:
    FileDatabase();
    ~FileDatabase();
    bool ready() const { return db_ != nullptr; }
    void add(const ThingRow &row);
    t_database *db() const { return db_; }

private:
    TempFolder folder_{"browser-db"};
    t_database *db_ = nullptr;
};

// Runs an SQL text over the database through the runtime's literal binding
// and answers the first column of every row.
std::vector<std::string> firstColumn(t_database *db, const std::string &sql);

// A browser model made by class name, with a client attached that records
// each "results" notification.
class ModelClient {
public:
    ModelClient();
    ~ModelClient();
    t_object *model() const { return model_; }
    // Sends "query" with a new dictionary of the values and waits for the
    // next "results"; the model keeps the dictionary (null for none).
    t_dictionary *run(t_symbol *category, const char *text = "", t_dictionary *extra = nullptr,
                      const char *classnamespace = "box");
    // Sends the dictionary as it is (it stays the caller's) without waiting.
    void send(t_dictionary *query);
    // Runs the scheduler and the low-priority queue until a "results" came
    // (false after two seconds).
    bool waitForResults();
    int notices() const;
    t_dictionary *lastResults() const;

private:
    t_object *model_ = nullptr;
    t_object *client_ = nullptr;
};

// The entries of a results dictionary, and one value of each.
std::vector<t_dictionary *> entriesOf(t_dictionary *results);
std::vector<std::string> valuesOf(t_dictionary *results, const char *key);

// The owner's query text for a search text and an extra dictionary.
std::string ownerQuery(t_object *owner, const char *text, t_dictionary *extra = nullptr);
// A dictionary from "@key value" text (the tests' own fixed texts).
t_dictionary *dict(const char *text);
// A patcher made from "@key value" settings ("@defrect" and "@title"), or
// null; the test frees it.
t_object *patcherWithSettings(const char *settings);
// A dictionary's symbol value as text ("<none>" when missing).
std::string dictSymbolOf(t_dictionary *d, const char *key);
// The label of each tab of a filter tabs dictionary.
std::vector<std::string> tabLabels(t_dictionary *tabs);

} // namespace tessel::test
