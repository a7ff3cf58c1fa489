// The browser model, the nobox class "browsermodel": made by name without
// arguments; direct calls "query" (t_dictionary *query) and "basequery"
// (t_symbol *category, t_symbol *classnamespace); clients attached to it
// receive the notification "results" with the results dictionary.
#pragma once

namespace tessel::browser {

// Registers "browsermodel" once.
void browsermodel_initclass();

} // namespace tessel::browser
