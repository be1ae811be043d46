// The process-wide bridge flag the bundle's data sets (true until the bundle says otherwise),
// readable without the whole application.
#pragma once

bool DCAppBridgeFlag();
