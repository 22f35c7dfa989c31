#pragma once
// How many cores the process may run on: the machine's, or fewer when it is held to some of them
// (taskset, a container's share). Threads sized by the machine's cores would outnumber those.

namespace fc::host {

int CoresAllowed();

}  // namespace fc::host
