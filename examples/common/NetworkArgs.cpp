/*
 * Binds the network options to the fields of `network`, which Parse then fills, so the struct must
 * live until Parse returns.
 */
#include "NetworkArgs.h"

namespace zeqexample {

void AddNetworkOptions(ExampleArgs& args, zeqcall::ImpairmentFigures& network)
{
    // The defaults in the help lines are only text: without the option a field keeps what
    // `network` already held, so change both together.
    args.Number(
        "--loss", "percent of packets the network loses, each way (default 0)", network.lossPercent, 0, 100, "PCT");
    args.Number("--reorder", "percent of packets held back behind one or two later ones (default 0)",
                network.reorderPercent, 0, 100, "PCT");
    args.Number(
        "--duplicate", "percent of packets delivered twice (default 0)", network.duplicatePercent, 0, 100, "PCT");
    args.Number("--delay", "milliseconds every packet takes (default 0)", network.delayMs, 0, kMaxNetworkDelayMs, "MS");
    args.Number("--jitter", "up to this many milliseconds more, drawn per packet (default 0)", network.jitterMs, 0,
                kMaxNetworkDelayMs, "MS");
    args.Number("--seed", "seed of the network's draws (default 1)", network.seed, 0, UINT32_MAX);
}

} // namespace zeqexample
