// The process-wide bridge flag: true until the bundle's data of type 1 says otherwise. Kept
// apart from the application so that the controller can read it without it.
#pragma once

bool DCAppBridgeFlag();
void SetDCAppBridgeFlag(bool flag);
