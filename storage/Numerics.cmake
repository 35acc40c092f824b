# target_sources(orvex_storage PRIVATE ...) for this part of the layer.
target_sources(orvex_storage PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/ModelItemID.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Matrix.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/SolutionContainer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CriterionInfoQuery.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DMWeightCalculator.cpp
)
