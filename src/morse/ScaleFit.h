#pragma once

#include <QList>

// Fitting the log scale of lengths that fall into classes (dots, dashes and element gaps for
// the unit; character and word gaps for the spacing): the speed tracker's one estimator.

// One class of a fit: its mean as log(mean / scale), its spread and the cost of its share.
struct FitClass
{
    double offset;
    double spread;
    double shareCost;
};

struct FitSample
{
    double x; // log length
    double weight;
    int firstClass;
    int classCount;
};

// What a scale theta (log) costs: each sample takes the class that suits it and costs at most
// Outlier (so lengths of another regime or wild ones stop pulling); the previous scale weighs
// in like a faint extra sample.
double ScaleCost(const QList<FitSample> &samples, const QList<FitClass> &classes, double previous,
                 double previousSd, double theta);

// The scale of least cost among the candidates: the previous scale and every sample's own
// reading in each of its classes (so the fit finds the best regime even far from the previous
// scale). Of candidates that cost the same, the first in that order.
double BestScaleCandidate(const QList<FitSample> &samples, const QList<FitClass> &classes,
                          double previous, double previousSd);

// The best candidate, refined to the weighted mean of the samples that fit, in the classes
// they fit.
double FitScale(const QList<FitSample> &samples, const QList<FitClass> &classes, double previous,
                double previousSd);
