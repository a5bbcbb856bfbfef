/*
 * Holds the program-wide context and closes its connection at shutdown.
 */
#include "core/AppContext.h"

namespace school {

AppContext& app()
{
    static AppContext context;
    return context;
}

ProgramConnectionCloser::~ProgramConnectionCloser()
{
    app().db.reset();
}

} // namespace school
