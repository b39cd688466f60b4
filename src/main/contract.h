// The bridge contract: what the pages may call and what they get back, printed by the headless
// harness (--print-contract) so that the pages' side can be checked against it.
//
//   {
//     "commands": [
//       {"name":"get_local_items","runs":"ui","args":[{"key":"accountId","type":"string","optional":false},...],
//        "answer":"LocalItemsPage"},
//       ...],
//     "records": [
//       {"name":"LocalItemsPage","fields":[{"key":"items","type":"LocalItemRecord[]","nullable":false},...]},
//       ...]
//   }
//
// Commands come in the dispatcher's table order, with their arguments in the order the bindings
// read them; records come with their fields in the order they are written. One command or record
// per line, so that a change shows as a change of its own line.
#pragma once

#include <string>

namespace tessarka {

std::string bridge_contract_json();

}  // namespace tessarka
