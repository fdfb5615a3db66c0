#pragma once
// bench_rooms --soak: a long session of braking players against the room server in
// process, in accelerated time; prints the room's buffer as it goes and how long a late
// joiner takes to replay it.
namespace kemudi::net {

int RunSoak(double hours, int players);

}  // namespace kemudi::net
