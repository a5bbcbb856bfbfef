#include "core/AppContext.h"

namespace school {

AppContext& app()
{
    static AppContext context;
    return context;
}

} // namespace school
