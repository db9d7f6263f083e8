// The rows of the decision tables that the engine reads by their number, and
// the statements it names: one constant each, with the meaning the engine
// gives it.  A table set must hold at these numbers what the names say (or
// leave a row empty); the table compiler keeps "auto" rows off every row
// listed in kFixedConditionRows.
//
// Prefixes name the table: kStatement a statement (Usl7, its status byte
// V7), kCode a coded-property condition (Usl1, V1), kThreshold a
// parameter-versus-threshold condition (Usl2, V2), kLeadPair an inter-lead
// condition (Usl4), kRule a composite rule (Usl5, V5), kCount a count rule
// (Usl6, V6), kChangeRule a composite rule of the dynamics bank (ud5) and
// kChangeCondition a dynamics condition over statements (Usl10, V10).  A row
// that means no more than its family is named by the family; rows read in a
// loop are named by their range.
//
// No includes: the table tools share this header.
#pragma once

namespace ecg {

// ---------------------------------------------------------------------------
// Statements.

inline constexpr int kStatementModerateIschaemicStT = 1;
inline constexpr int kStatementRightAtrialOverload = 2;
inline constexpr int kStatementPronouncedIschaemicStT = 3;
inline constexpr int kStatementIntraventricularOther = 4;
inline constexpr int kStatementLeftPosteriorFascicularBlock = 5;
inline constexpr int kStatementLeftAnteriorFascicularBlock = 6;
inline constexpr int kStatementFocalConductionBlock = 7;
inline constexpr int kStatementAvBlockFirstDegree = 8;
inline constexpr int kStatementConductionOther = 9;
inline constexpr int kStatementBorderlineLongQt = 10;
inline constexpr int kStatementStDepression = 11;
inline constexpr int kStatementHypertrophyOther = 12;
inline constexpr int kStatementScarInfarction = 13;
inline constexpr int kStatementStElevation = 14;
inline constexpr int kStatementRightPrecordialConduction = 15;
inline constexpr int kStatementIschaemicStTInternal = 16;
inline constexpr int kStatementFirstDegreeDelayOther = 17;
inline constexpr int kStatementNonspecificStT = 18;
inline constexpr int kStatementNegativeT = 19;
inline constexpr int kStatementChangeInfarctionByWall = 20;
inline constexpr int kStatementRightVentricularHypertrophy = 21;
inline constexpr int kStatementLeftAtrialOverload = 22;
inline constexpr int kStatementLeftVentricularHypertrophy = 23;
inline constexpr int kStatementRightBundleBranchBlock = 24;
inline constexpr int kStatementLeftBundleBranchBlock = 25;
inline constexpr int kStatementEarlyRepolarisation = 26;
inline constexpr int kStatementInfarction = 27;  // with ST elevation; acute while kRuleAcuteInfarction holds
inline constexpr int kStatementTachycardia = 28;
inline constexpr int kStatementBradycardia = 29;
inline constexpr int kStatementPossibleLvh = 30;
inline constexpr int kStatementPossibleRvh = 31;
inline constexpr int kStatementOtherFinding = 32;
inline constexpr int kStatementLvhWithStT = 33;
inline constexpr int kStatementVentricularExtrasystoles = 34;
inline constexpr int kStatementAtrialFibrillation = 35;
inline constexpr int kStatementSupraventricularExtrasystoles = 36;
inline constexpr int kStatementSinusArrhythmia = 37;
inline constexpr int kStatementRotationLeftVentricleForward = 38;
inline constexpr int kStatementLowAtrialRhythm = 39;
inline constexpr int kStatementJunctionalRhythm = 40;
inline constexpr int kStatementSinusRhythm = 41;
// The engine only counts 42 in statement group C and no code list reads it:
// the rhythm not determined, where no rhythm statement stands.
inline constexpr int kStatementUndeterminedRhythm = 42;
inline constexpr int kStatementRotationRightVentricleForward = 43;
inline constexpr int kStatementNonspecificIvcd = 44;
inline constexpr int kStatementVentricularRhythm = 45;
inline constexpr int kStatementWanderingPacemaker = 46;
inline constexpr int kStatementLowVoltageLimbLeads = 47;
inline constexpr int kStatementAtrialTachycardiaWithBlock = 48;
inline constexpr int kStatementAvBlockMobitz2 = 49;
inline constexpr int kStatementSaBlockType2 = 50;
inline constexpr int kStatementAvBlockMobitz1 = 51;
inline constexpr int kStatementAcuteInjury = 52;
inline constexpr int kStatementPossibleOldInfarction = 53;
inline constexpr int kStatementCompleteAvBlock = 54;
inline constexpr int kStatementAtrialFlutter = 55;
inline constexpr int kStatementAdviceBreathing = 56;
inline constexpr int kStatementDeepNegativeT = 57;
inline constexpr int kStatementMildStT = 58;
inline constexpr int kStatementAdviceNehbLeads = 59;
inline constexpr int kStatementAdviceHighChestLeads = 60;
inline constexpr int kStatementAdviceRightChestLeads = 61;
inline constexpr int kStatementJunctionalEpisodes = 62;
inline constexpr int kStatementPronouncedStTOther = 63;
inline constexpr int kStatementArmElectrodesReversed = 64;
inline constexpr int kStatementStElevationOther = 65;
inline constexpr int kStatementChangeInfarction = 66;
inline constexpr int kStatementPossibleScar = 67;
inline constexpr int kStatementChangeStTWorseStrongC = 68;
inline constexpr int kStatementChangeRateA = 69;
inline constexpr int kStatementChangeConductionWorse = 70;
inline constexpr int kStatementChangeConductionBetter = 71;
inline constexpr int kStatementChangeRWaveLoss = 72;
inline constexpr int kStatementRotationApexBackward = 73;
inline constexpr int kStatementChangeStTWorseStrongB = 74;
inline constexpr int kStatementChangeStTWorseModerateB = 75;
inline constexpr int kStatementChangeRepolarisationBetterA = 76;
inline constexpr int kStatementChangeOtherA = 77;
inline constexpr int kStatementChangeInfarctionA = 79;
inline constexpr int kStatementChangeInfarctionB = 80;
inline constexpr int kStatementChangeRepolarisationBetterB = 81;
inline constexpr int kStatementChangeInfarctionBetter = 82;
inline constexpr int kStatementChangeOtherB = 83;
inline constexpr int kStatementChangeStTWorseStrongA = 84;
inline constexpr int kStatementChangeStTWorseModerateA = 85;
inline constexpr int kStatementSupraventricularTachycardiaEpisodes = 86;
inline constexpr int kStatementAtrialFibrillationParoxysm = 87;
inline constexpr int kStatementNonlocalisedIschaemia = 88;
inline constexpr int kStatementChangeOtherC = 89;
inline constexpr int kStatementTransientRbbb = 90;
inline constexpr int kStatementTransientLbbb = 91;
inline constexpr int kStatementTransientIvcd = 92;
inline constexpr int kStatementVentricularExtrasystolesOther = 93;
inline constexpr int kStatementSupraventricularExtrasystolesOther = 94;
inline constexpr int kStatementAberrantExtrasystoles = 95;
inline constexpr int kStatementSaBlockType1 = 96;
inline constexpr int kStatementVentricularEctopyOther = 97;
inline constexpr int kStatementStElevationStrong = 98;
inline constexpr int kStatementBlockedAtrialExtrasystoles = 99;
inline constexpr int kStatementStDepressionStrong = 100;
inline constexpr int kStatementChangeOtherD = 101;
inline constexpr int kStatementRotationApexForward = 102;
inline constexpr int kStatementPeriInfarctIschaemia = 103;
inline constexpr int kStatementLowVoltageChestLeads = 104;
inline constexpr int kStatementAvBlockFirstDegreeOther = 105;
inline constexpr int kStatementChangeRateB = 106;
inline constexpr int kStatementAtrialTachycardia = 107;
inline constexpr int kStatementChangeOtherE = 108;
inline constexpr int kStatementAtrialRhythmEpisodes = 109;
inline constexpr int kStatementVentricularRhythmEpisodes = 110;
inline constexpr int kStatementAberrantExtrasystolesOther = 111;
inline constexpr int kStatementChangeRateC = 112;
inline constexpr int kStatementChangeRateD = 113;
inline constexpr int kStatementChestElectrodesDisplaced = 114;
inline constexpr int kStatementLongQt = 115;
inline constexpr int kStatementShortQt = 116;
inline constexpr int kStatementBorderlineShortQt = 117;
inline constexpr int kStatementNonQInfarction = 118;
inline constexpr int kStatementHyperacuteInfarction = 119;
inline constexpr int kStatementPause = 120;
inline constexpr int kStatementCoronarySyndromeWithoutSt = 121;
inline constexpr int kStatementScarInfarctionOther = 122;
inline constexpr int kStatementRepolarisationOther = 123;
inline constexpr int kStatementQrsFindingWithInfarction = 124;
// The same number in the default table set: a recording that holds no ECG
// to read, a closing-group statement written whatever the recording (as 64)
// and the reason of the level that asks for the recording to be repeated.
// The statement rules clear 124 only beside an infarction statement, which
// that set never lets stand beside it.
inline constexpr int kStatementUnreadableRecording = kStatementQrsFindingWithInfarction;

// Every statement named above (78 and 125..127 are free).
inline constexpr int kFixedStatements[] = {
    kStatementModerateIschaemicStT, kStatementRightAtrialOverload, kStatementPronouncedIschaemicStT,
    kStatementIntraventricularOther, kStatementLeftPosteriorFascicularBlock, kStatementLeftAnteriorFascicularBlock,
    kStatementFocalConductionBlock, kStatementAvBlockFirstDegree, kStatementConductionOther,
    kStatementBorderlineLongQt, kStatementStDepression, kStatementHypertrophyOther, kStatementScarInfarction,
    kStatementStElevation, kStatementRightPrecordialConduction, kStatementIschaemicStTInternal,
    kStatementFirstDegreeDelayOther, kStatementNonspecificStT, kStatementNegativeT,
    kStatementChangeInfarctionByWall, kStatementRightVentricularHypertrophy, kStatementLeftAtrialOverload,
    kStatementLeftVentricularHypertrophy, kStatementRightBundleBranchBlock, kStatementLeftBundleBranchBlock,
    kStatementEarlyRepolarisation, kStatementInfarction, kStatementTachycardia, kStatementBradycardia,
    kStatementPossibleLvh, kStatementPossibleRvh, kStatementOtherFinding, kStatementLvhWithStT,
    kStatementVentricularExtrasystoles, kStatementAtrialFibrillation, kStatementSupraventricularExtrasystoles,
    kStatementSinusArrhythmia, kStatementRotationLeftVentricleForward, kStatementLowAtrialRhythm,
    kStatementJunctionalRhythm, kStatementSinusRhythm, kStatementUndeterminedRhythm,
    kStatementRotationRightVentricleForward, kStatementNonspecificIvcd, kStatementVentricularRhythm,
    kStatementWanderingPacemaker, kStatementLowVoltageLimbLeads, kStatementAtrialTachycardiaWithBlock,
    kStatementAvBlockMobitz2, kStatementSaBlockType2, kStatementAvBlockMobitz1, kStatementAcuteInjury,
    kStatementPossibleOldInfarction, kStatementCompleteAvBlock, kStatementAtrialFlutter, kStatementAdviceBreathing,
    kStatementDeepNegativeT, kStatementMildStT, kStatementAdviceNehbLeads, kStatementAdviceHighChestLeads,
    kStatementAdviceRightChestLeads, kStatementJunctionalEpisodes, kStatementPronouncedStTOther,
    kStatementArmElectrodesReversed, kStatementStElevationOther, kStatementChangeInfarction, kStatementPossibleScar,
    kStatementChangeStTWorseStrongC, kStatementChangeRateA, kStatementChangeConductionWorse,
    kStatementChangeConductionBetter, kStatementChangeRWaveLoss, kStatementRotationApexBackward,
    kStatementChangeStTWorseStrongB, kStatementChangeStTWorseModerateB, kStatementChangeRepolarisationBetterA,
    kStatementChangeOtherA, kStatementChangeInfarctionA, kStatementChangeInfarctionB,
    kStatementChangeRepolarisationBetterB, kStatementChangeInfarctionBetter, kStatementChangeOtherB,
    kStatementChangeStTWorseStrongA, kStatementChangeStTWorseModerateA,
    kStatementSupraventricularTachycardiaEpisodes, kStatementAtrialFibrillationParoxysm,
    kStatementNonlocalisedIschaemia, kStatementChangeOtherC, kStatementTransientRbbb, kStatementTransientLbbb,
    kStatementTransientIvcd, kStatementVentricularExtrasystolesOther, kStatementSupraventricularExtrasystolesOther,
    kStatementAberrantExtrasystoles, kStatementSaBlockType1, kStatementVentricularEctopyOther,
    kStatementStElevationStrong, kStatementBlockedAtrialExtrasystoles, kStatementStDepressionStrong,
    kStatementChangeOtherD, kStatementRotationApexForward, kStatementPeriInfarctIschaemia,
    kStatementLowVoltageChestLeads, kStatementAvBlockFirstDegreeOther, kStatementChangeRateB,
    kStatementAtrialTachycardia, kStatementChangeOtherE, kStatementAtrialRhythmEpisodes,
    kStatementVentricularRhythmEpisodes, kStatementAberrantExtrasystolesOther, kStatementChangeRateC,
    kStatementChangeRateD, kStatementChestElectrodesDisplaced, kStatementLongQt, kStatementShortQt,
    kStatementBorderlineShortQt, kStatementNonQInfarction, kStatementHyperacuteInfarction, kStatementPause,
    kStatementCoronarySyndromeWithoutSt, kStatementScarInfarctionOther, kStatementRepolarisationOther,
    kStatementQrsFindingWithInfarction,
};

// Statements written with the walls they are localised to: the writer reads
// the leads behind their branches to name an anterior localisation.
inline constexpr int kWallLocalisedStatements[] = {11, 13, 14, 19, 27, 52, 53, 57, 67, 98, 100, 118, 119, 121, 122};

// The statement class of the closing group, written after the main
// conclusion (and after the comparison, when there is one).
inline constexpr int kClosingStatementClass = 8;

// ---------------------------------------------------------------------------
// Coded-property conditions (us1).  The ectopy sub-codes and the rate
// category are read after the conclusion for exactly 1.

inline constexpr int kCodeDiagnosisCoronarySyndrome = 8;  // 14 and 98 become 52
inline constexpr int kCodeDiagnosisNegativeT = 9;          // 19 at class 4; infarction walls alone seek no reciprocity
inline constexpr int kCodeNoInferiorReciprocity = 25;
inline constexpr int kCodeInfarctionHistory = 40;          // 53 with the history note
inline constexpr int kCodeWidensLeadPairs = 44;            // kLeadPairWidenedFirst..Last widen
inline constexpr int kCodeVesInterpolated = 49;
inline constexpr int kCodeAberrantAsJunctional = 51;
inline constexpr int kCodeAberrantPairsDocument = 55;      // read by the result documents
inline constexpr int kCodeAberrantPolytopic = 56;
inline constexpr int kCodeAberrantOtherAsJunctional = 65;
inline constexpr int kCodeDiagnosisNotUrgent = 72;         // caps the urgent class; 13, 53, 122 join 27 by wall
inline constexpr int kCodeDiagnosisNonQInfarction = 103;   // 57 becomes 118
inline constexpr int kCodeAberrantSupraventricularEpisode = 118;
inline constexpr int kCodeSvesTrigeminy = 123;
inline constexpr int kCodeSvesBigeminy = 124;
inline constexpr int kCodeSvesPairs = 125;
inline constexpr int kCodeVesTrigeminy = 127;
inline constexpr int kCodeVesBigeminy = 128;
inline constexpr int kCodeVesPairs = 129;
inline constexpr int kCodeSvesPolytopic = 130;
inline constexpr int kCodeVesEarly = 134;
inline constexpr int kCodeAberrantTrigeminy = 141;
inline constexpr int kCodeAberrantBigeminy = 142;
inline constexpr int kCodeAberrantPairs = 155;             // read by the code lists
inline constexpr int kCodeAberrantEarly = 160;
inline constexpr int kCodeRateLow = 168;
inline constexpr int kCodeRateHigh = 169;
inline constexpr int kCodeAvTwoToOne = 178;
inline constexpr int kCodeLateralTWithLvh = 179;           // with kThresholdLateralTWithLvh: 33 on the lateral wall

// ---------------------------------------------------------------------------
// Parameter-versus-threshold conditions (us2).

inline constexpr int kThresholdStTDetail = 13;
inline constexpr int kThresholdWideQrs = 15;                   // QRS of at least 0.12 s
inline constexpr int kThresholdReciprocalTFirst = 238;         // 238..246: T-wave reciprocity by wall
inline constexpr int kThresholdAnteriorReciprocalT = 238;
inline constexpr int kThresholdOppositeAnterior = 239;
inline constexpr int kThresholdOppositeAnteroseptal = 240;
inline constexpr int kThresholdOppositeHighLateral = 241;
inline constexpr int kThresholdOppositeHighLateralPaired = 244;
inline constexpr int kThresholdOppositeAnteroseptalPaired = 245;
inline constexpr int kThresholdOppositeAnteriorPaired = 246;
inline constexpr int kThresholdReciprocalTLast = 246;
inline constexpr int kThresholdFascicularWithScar = 263;       // 6 only possible beside 67
inline constexpr int kThresholdHighLateralReciprocity = 280;
inline constexpr int kThresholdOppositeApical = 344;
inline constexpr int kThresholdOppositeApicalPaired = 345;
inline constexpr int kThresholdQualityGroupsBC = 370;
inline constexpr int kThresholdQualityGroupA = 371;
inline constexpr int kThresholdLateralTWithLvh = 392;
inline constexpr int kThresholdFastEpisodeRate = 411;          // episode rate of at least 100 /min
inline constexpr int kThresholdIncompleteAnteriorFascicular = 419;  // axis above -45 degrees
inline constexpr int kThresholdInjuryReciprocity = 448;        // 14 and 98 with reciprocity become 52

// ---------------------------------------------------------------------------
// Inter-lead conditions (us4) with arithmetic of their own.

inline constexpr int kLeadPairPlusChestLeads = 42;  // plus field 45 of V2..V6
inline constexpr int kLeadPairWidenedFirst = 101;   // 101..110: widened while kCodeWidensLeadPairs holds
inline constexpr int kLeadPairWidenedLast = 110;
inline constexpr int kLeadPairPlusV6First = 126;    // 126, 127: plus field 45 of V6
inline constexpr int kLeadPairPlusV6Last = 127;
inline constexpr int kLeadPairPlusLeadsFromIII = 128;  // plus field 45 of III..V6

// ---------------------------------------------------------------------------
// Composite rules (us5).

inline constexpr int kRuleStrongLvhVoltage = 234;    // 33 becomes 23, not 30
inline constexpr int kRuleCompleteLbbb = 309;
inline constexpr int kRuleStElevationInjury = 357;   // 14 and 98 become 52
inline constexpr int kRuleAnteriorInfarctionAxis = 471;
inline constexpr int kRuleAcceleratedJunctional = 478;
inline constexpr int kRuleAtrialTachycardiaOther = 485;
inline constexpr int kRuleVesPolytopic = 596;
inline constexpr int kRuleVesOther = 597;
inline constexpr int kRuleAcuteInfarction = 644;     // acute stage of 27
inline constexpr int kRuleFastEpisode = 672;         // an episode at a tachycardic rate
inline constexpr int kRuleCompleteBlockWidth = 722;  // QRS width of a complete bundle-branch block
inline constexpr int kRuleInferiorReciprocityA = 751;
inline constexpr int kRuleAnteroseptalReciprocity = 752;
inline constexpr int kRuleAnteriorReciprocity = 853;
inline constexpr int kRuleInferiorReciprocityB = 936;
inline constexpr int kRuleEpisodeTachycardicBand = 945;
inline constexpr int kRuleEpisodeAcceleratedBand = 948;
inline constexpr int kRuleCoronarySyndromeWithoutSt = 970;  // 11 and 100 become 121
inline constexpr int kRuleNonQInfarction = 971;             // 57 becomes 118
inline constexpr int kRuleStrongLvhScore = 993;             // 33 becomes 23, not 30
// Atrial fibrillation conducted over an accessory pathway: 35 counts with
// the urgent class.
inline constexpr int kRulePreexcitedFibrillation = 1001;
// Rules of lead aVF, skipped under the lead system without it.
inline constexpr int kRulesNeedingAvf[] = {145, 758, 453, 89};

// ---------------------------------------------------------------------------
// Count rules (us6).

inline constexpr int kCountHighChestAdviceA = 3;  // with a possible scar: 60
inline constexpr int kCountHighChestAdviceB = 6;
inline constexpr int kCountStrongLvh = 40;        // 33 becomes 23, not 30

// ---------------------------------------------------------------------------
// The dynamics bank.

inline constexpr int kChangeRuleNewConduction = 26;  // a conduction first seen: no increase and decrease lines
inline constexpr int kChangeConditionNoInferiorScarNow = 23;   // 6 reported gone only while it holds
inline constexpr int kChangeConditionInferiorScarBefore = 50;  // 6 not reported new while it holds

// ---------------------------------------------------------------------------
// Phrase rows (us8).

inline constexpr int kPhraseInfarctionStage = 8;  // phrase 1 subacute, 2 acute (kRuleAcuteInfarction)
inline constexpr int kPhraseFlutterForm = 31;     // phrase 1: the flutter is regular
// Statement 45's form: phrase 1 a wide-QRS tachycardia, whose mechanism is
// not measured; phrase 2 the idioventricular escape of complete AV block.
inline constexpr int kPhraseVentricularRhythmForm = 18;

// ---------------------------------------------------------------------------
// Coded properties of the condition rows (Usl1) beyond the measurement
// record's codes (1..49): property 50 is the beat pass's mark of a fast
// rhythm of alike wide complexes, 2 where the current ECG bears it, 1 where
// it does not (an earlier ECG counts as unmarked).  Property 51 tells a
// heart's complexes whose widths muscle noise left unmeasured from noise
// peaks: 2 where the current ECG's complexes repeat among its beats under
// muscle noise over them, outside the fast-wide mark (the QRS duration and
// QT left unmeasured there are the noise's, not the absence of a complex),
// 1 otherwise (an earlier ECG counts as 1).

inline constexpr int kPropertyFastWideRhythm = 50;
inline constexpr int kPropertyComplexesUnderNoise = 51;
inline constexpr int kLastCodedProperty = kPropertyComplexesUnderNoise;
inline constexpr int kFastWideRhythmNotMarked = 1;
inline constexpr int kFastWideRhythmMarked = 2;
inline constexpr int kComplexesUnderNoiseNot = 1;
inline constexpr int kComplexesUnderNoise = 2;

// ---------------------------------------------------------------------------
// The condition rows above, by file: a range first..last (one row when
// first == last).

struct FixedConditionRows {
    const char* file;
    int first;
    int last;
};

inline constexpr FixedConditionRows kFixedConditionRows[] = {
    {"us1.dta", kCodeDiagnosisCoronarySyndrome, kCodeDiagnosisCoronarySyndrome},
    {"us1.dta", kCodeDiagnosisNegativeT, kCodeDiagnosisNegativeT},
    {"us1.dta", kCodeNoInferiorReciprocity, kCodeNoInferiorReciprocity},
    {"us1.dta", kCodeInfarctionHistory, kCodeInfarctionHistory},
    {"us1.dta", kCodeWidensLeadPairs, kCodeWidensLeadPairs},
    {"us1.dta", kCodeVesInterpolated, kCodeVesInterpolated},
    {"us1.dta", kCodeAberrantAsJunctional, kCodeAberrantAsJunctional},
    {"us1.dta", kCodeAberrantPairsDocument, kCodeAberrantPairsDocument},
    {"us1.dta", kCodeAberrantPolytopic, kCodeAberrantPolytopic},
    {"us1.dta", kCodeAberrantOtherAsJunctional, kCodeAberrantOtherAsJunctional},
    {"us1.dta", kCodeDiagnosisNotUrgent, kCodeDiagnosisNotUrgent},
    {"us1.dta", kCodeDiagnosisNonQInfarction, kCodeDiagnosisNonQInfarction},
    {"us1.dta", kCodeAberrantSupraventricularEpisode, kCodeAberrantSupraventricularEpisode},
    {"us1.dta", kCodeSvesTrigeminy, kCodeSvesTrigeminy},
    {"us1.dta", kCodeSvesBigeminy, kCodeSvesBigeminy},
    {"us1.dta", kCodeSvesPairs, kCodeSvesPairs},
    {"us1.dta", kCodeVesTrigeminy, kCodeVesTrigeminy},
    {"us1.dta", kCodeVesBigeminy, kCodeVesBigeminy},
    {"us1.dta", kCodeVesPairs, kCodeVesPairs},
    {"us1.dta", kCodeSvesPolytopic, kCodeSvesPolytopic},
    {"us1.dta", kCodeVesEarly, kCodeVesEarly},
    {"us1.dta", kCodeAberrantTrigeminy, kCodeAberrantTrigeminy},
    {"us1.dta", kCodeAberrantBigeminy, kCodeAberrantBigeminy},
    {"us1.dta", kCodeAberrantPairs, kCodeAberrantPairs},
    {"us1.dta", kCodeAberrantEarly, kCodeAberrantEarly},
    {"us1.dta", kCodeRateLow, kCodeRateLow},
    {"us1.dta", kCodeRateHigh, kCodeRateHigh},
    {"us1.dta", kCodeAvTwoToOne, kCodeAvTwoToOne},
    {"us1.dta", kCodeLateralTWithLvh, kCodeLateralTWithLvh},
    {"us2.dta", kThresholdStTDetail, kThresholdStTDetail},
    {"us2.dta", kThresholdWideQrs, kThresholdWideQrs},
    {"us2.dta", kThresholdReciprocalTFirst, kThresholdReciprocalTLast},
    {"us2.dta", kThresholdFascicularWithScar, kThresholdFascicularWithScar},
    {"us2.dta", kThresholdHighLateralReciprocity, kThresholdHighLateralReciprocity},
    {"us2.dta", kThresholdOppositeApical, kThresholdOppositeApical},
    {"us2.dta", kThresholdOppositeApicalPaired, kThresholdOppositeApicalPaired},
    {"us2.dta", kThresholdQualityGroupsBC, kThresholdQualityGroupsBC},
    {"us2.dta", kThresholdQualityGroupA, kThresholdQualityGroupA},
    {"us2.dta", kThresholdLateralTWithLvh, kThresholdLateralTWithLvh},
    {"us2.dta", kThresholdFastEpisodeRate, kThresholdFastEpisodeRate},
    {"us2.dta", kThresholdIncompleteAnteriorFascicular, kThresholdIncompleteAnteriorFascicular},
    {"us2.dta", kThresholdInjuryReciprocity, kThresholdInjuryReciprocity},
    {"us4.dta", kLeadPairPlusChestLeads, kLeadPairPlusChestLeads},
    {"us4.dta", kLeadPairWidenedFirst, kLeadPairWidenedLast},
    {"us4.dta", kLeadPairPlusV6First, kLeadPairPlusV6Last},
    {"us4.dta", kLeadPairPlusLeadsFromIII, kLeadPairPlusLeadsFromIII},
    {"us5.dta", kRulesNeedingAvf[3], kRulesNeedingAvf[3]},
    {"us5.dta", kRulesNeedingAvf[0], kRulesNeedingAvf[0]},
    {"us5.dta", kRuleStrongLvhVoltage, kRuleStrongLvhVoltage},
    {"us5.dta", kRuleCompleteLbbb, kRuleCompleteLbbb},
    {"us5.dta", kRuleStElevationInjury, kRuleStElevationInjury},
    {"us5.dta", kRulesNeedingAvf[2], kRulesNeedingAvf[2]},
    {"us5.dta", kRuleAnteriorInfarctionAxis, kRuleAnteriorInfarctionAxis},
    {"us5.dta", kRuleAcceleratedJunctional, kRuleAcceleratedJunctional},
    {"us5.dta", kRuleAtrialTachycardiaOther, kRuleAtrialTachycardiaOther},
    {"us5.dta", kRuleVesPolytopic, kRuleVesPolytopic},
    {"us5.dta", kRuleVesOther, kRuleVesOther},
    {"us5.dta", kRuleAcuteInfarction, kRuleAcuteInfarction},
    {"us5.dta", kRuleFastEpisode, kRuleFastEpisode},
    {"us5.dta", kRuleCompleteBlockWidth, kRuleCompleteBlockWidth},
    {"us5.dta", kRuleInferiorReciprocityA, kRuleInferiorReciprocityA},
    {"us5.dta", kRuleAnteroseptalReciprocity, kRuleAnteroseptalReciprocity},
    {"us5.dta", kRulesNeedingAvf[1], kRulesNeedingAvf[1]},
    {"us5.dta", kRuleAnteriorReciprocity, kRuleAnteriorReciprocity},
    {"us5.dta", kRuleInferiorReciprocityB, kRuleInferiorReciprocityB},
    {"us5.dta", kRuleEpisodeTachycardicBand, kRuleEpisodeTachycardicBand},
    {"us5.dta", kRuleEpisodeAcceleratedBand, kRuleEpisodeAcceleratedBand},
    {"us5.dta", kRuleCoronarySyndromeWithoutSt, kRuleCoronarySyndromeWithoutSt},
    {"us5.dta", kRuleNonQInfarction, kRuleNonQInfarction},
    {"us5.dta", kRuleStrongLvhScore, kRuleStrongLvhScore},
    {"us5.dta", kRulePreexcitedFibrillation, kRulePreexcitedFibrillation},
    {"us6.dta", kCountHighChestAdviceA, kCountHighChestAdviceA},
    {"us6.dta", kCountHighChestAdviceB, kCountHighChestAdviceB},
    {"us6.dta", kCountStrongLvh, kCountStrongLvh},
    {"ud5.dta", kChangeRuleNewConduction, kChangeRuleNewConduction},
    {"ud10.dta", kChangeConditionNoInferiorScarNow, kChangeConditionNoInferiorScarNow},
    {"ud10.dta", kChangeConditionInferiorScarBefore, kChangeConditionInferiorScarBefore},
};

}  // namespace ecg
