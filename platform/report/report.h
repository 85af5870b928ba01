// The report engine: declarations, data sources, layout into pages, and the
// outputs (preview, printer, PDF, text dump), with the frames of the work
// lists and of the registration forms and logs.
#pragma once

#include "report/datasource.h"
#include "report/declaration.h"
#include "report/document.h"
#include "report/engine.h"
#include "report/output.h"
#include "report/picture.h"
#include "report/register.h"
#include "report/runner.h"
#include "report/worklist.h"
