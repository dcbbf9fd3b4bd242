#pragma once

// Clustering of the rows of a table: the mountain method (MCLUST) and
// k-means (KMEANS).
void RegisterClusteringAtoms();
