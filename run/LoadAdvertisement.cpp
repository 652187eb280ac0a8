// Loading the advert when the death screen opens.
#include "run/LoadAdvertisement.h"

#include "run/AdsManager.h"

void LoadAdvertisement::OnActivated() {
  if (AdsManager* ads = adsManager.Get()) ads->LoadAd();
}
