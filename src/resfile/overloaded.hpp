#pragma once

// Overloaded{[](A&){…}, [](B&){…}}: one visitor for std::visit made of lambdas.

namespace tessaly {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace tessaly
